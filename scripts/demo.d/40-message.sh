# The camera sticker message extension in a conversation: shown expanded and compact, a
# sticker chosen, a shot taken with the back camera fed from a real photo.
set -euo pipefail
host="$VELORA_BUILD_DIR/bin/messages-host"
if [[ ! -x "$host" ]]; then
  echo "demo: messages-host is not built; skipping the message extension"
  exit 0
fi
out="$VELORA_OUT_DIR/message"
conversation="$VELORA_OUT_DIR/conversation"
mkdir -p "$out"
photo=""
for candidate in /usr/share/backgrounds/*.jpg /usr/share/backgrounds/*/*.jpg; do
  [[ -f "$candidate" ]] && { photo="$candidate"; break; }
done
back="back=scene"
[[ -n "$photo" ]] && back="back=$photo"

"$host" --conversation "$conversation" --report "$out/report.json" \
  "device phone" "language en-US" "camera-access grant" \
  "cameras $back front=scene" \
  "present expanded 375x600" \
  "wait 3.5" \
  "screenshot $out/expanded.png" \
  "tap add-stickers" "wait 0.4" \
  "screenshot $out/expanded-tray.png" \
  "select 5" "wait 0.4" \
  "slider 0.3" \
  "tap shutter" \
  "wait 0.4" \
  "screenshot $out/compact.png" \
  "select 9" \
  "tap shutter" \
  2> "$out/log.txt"

echo "demo: message extension: screenshots in $out (expanded.png, expanded-tray.png, compact.png)"
echo "demo: the conversation is $conversation; open $conversation/index.html ($(ls "$conversation" | grep -c -- '-temp.jpg$') picture(s))"
echo "demo: the extension's log and the host's steps are in $out/log.txt"
