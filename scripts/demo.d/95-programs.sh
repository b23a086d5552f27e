# With a display (DISPLAY or WAYLAND_DISPLAY set), opens the desktop programs on what the demo
# made: the widget board on the demo library, its photo access already allowed, and the camera
# window in the conversation "Velora Demo" with a GStreamer test pattern as its camera. They run
# on after the demo ends; their logs go to $VELORA_OUT_DIR/programs/. Without a display, or with
# VELORA_DEMO_OPEN=0, it only says how to open them.
set -euo pipefail
bin="$VELORA_BUILD_DIR/bin"
library="$VELORA_OUT_DIR/library"
logs="$VELORA_OUT_DIR/programs"
camera="gst:videotestsrc pattern=ball is-live=true ! video/x-raw,width=1280,height=720,framerate=30/1"
board=("$bin/velora-widgets" --library "$library" --board "$VELORA_OUT_DIR/board.json")
messages=("$bin/velora-messages" --camera "$camera" --camera-access grant "Velora Demo")

# The commands as a person would type them, quoted.
spelled() {
  local out="" word
  for word in "$@"; do
    if [[ "$word" =~ ^[A-Za-z0-9_./=:@%+-]+$ ]]; then out+=" $word"; else out+=" '${word//\'/\'\\\'\'}'"; fi
  done
  echo "${out# }"
}

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" || "${VELORA_DEMO_OPEN:-1}" == 0 ]]; then
  echo "demo: no display here, so the programs were not opened; on a desktop, open them with:"
  echo "  $(spelled "${board[@]}")"
  echo "  $(spelled "${messages[@]}")"
  exit 0
fi
for program in "${board[0]}" "${messages[0]}"; do
  [[ -x "$program" ]] || { echo "demo: $program is not built; the desktop programs were not opened" >&2; exit 0; }
done
[[ -f "$library/Library.sqlite" ]] || { echo "demo: no demo library in $library; the board was not opened" >&2; exit 0; }

"$bin/photo-library" --library "$library" authorize 3 > /dev/null
mkdir -p "$logs"
# Each in a session of its own, so the demo's end (or a Ctrl+C in its terminal) leaves them open.
setsid "${board[@]}" < /dev/null > "$logs/velora-widgets.log" 2>&1 &
setsid "${messages[@]}" < /dev/null > "$logs/velora-messages.log" 2>&1 &
echo "demo: opened the widget board on the demo library and the camera window in the conversation \"Velora Demo\""
echo "demo: (a test pattern as the camera); close their windows to end them. Their logs are in $logs"
