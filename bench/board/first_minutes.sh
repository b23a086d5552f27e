#!/usr/bin/env bash
# A new user's first minutes with the installed board, and the days after, on a real window under
# Xvfb with a session bus (run from the repository root after a build; needs xvfb, dbus, xdotool,
# netpbm):
#   1. a fresh account (a home with a Pictures folder of PHOTOS new photos, no library, no board):
#      the installed board starts, "Allow Full Access" (Enter on the prompt), then "Import
#      Pictures" (Ctrl+Shift+O): seconds from that key to every widget showing a photo (the main
#      and predictive widgets link a photo's identifier; the lock screen's count is drawn anew);
#   2. ten adds from the gallery (Ctrl+N, then Enter at once, the gallery's previews still
#      going): each add's first pixels against its timeline request plus its drawing;
#   3. idle: CPU of the board and its extension process (which now comes and goes) over
#      IDLE_SECONDS, counting the processes that ended meanwhile;
#   4. 30 simulated days (a day every 86400 / DAYS_SPEED s): resident memory of board and
#      extension on day 1 and on day 30, and the extension's starts per simulated day.
# Usage: bench/board/first_minutes.sh [BUILD_DIR] [PHOTOS] [IDLE_SECONDS] [DAYS_SPEED]
set -euo pipefail
BUILD=${1:-build}
PHOTOS=${2:-200}
IDLE=${3:-60}
SPEED=${4:-8640}
WORK=$(mktemp -d /tmp/board-first-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT

cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/Pictures" "$HOME_DIR/.config"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$HOME_DIR/.config/user-dirs.dirs"
# New photos, each its own colour (so none is a copy of another), 4000 x 3000 as a camera's.
seq 1 "$PHOTOS" | xargs -P "$(nproc)" -I{} sh -c \
  'ppmmake "rgb:$(printf %02x $(( ({} * 37) % 256 )))/$(printf %02x $(( ({} * 91) % 256 )))/80" 4000 3000 |
   pnmtojpeg >"$0/photo-{}.jpg"' "$HOME_DIR/Pictures"

cat >"$WORK/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
board="$WORK/prefix/bin/velora-widgets"
log="$WORK/stderr"
now() { date +%s.%N; }
since() { echo "scale=3; (\$(now) - \$1) / 1" | bc; }
# Waits (up to 60 s) until the log holds a line matching \$1 (after line \$2); prints the seconds since \$3.
wait_line() {
  for _ in \$(seq 1 600); do
    if tail -n +"\$2" "\$log" | grep -E "\$1" >/dev/null; then since "\$3"; return; fi
    sleep 0.1
  done
  echo "none within 60"
}
focus() { xdotool search --sync --onlyvisible --name "^\$1\\\$" windowfocus --sync >/dev/null 2>&1; }
ticks() { awk '{print \$14 + \$15 + \$16 + \$17}' /proc/\$1/stat; }  # with waited-for children
child_ticks() { local sum=0; for c in \$(pgrep -P \$1 -f "widget-host serve"); do sum=\$((sum + \$(awk '{print \$14 + \$15}' /proc/\$c/stat))); done; echo \$sum; }
rss() { local sum=\$(grep '^VmRSS:' /proc/\$1/status | awk '{print \$2}'); for c in \$(pgrep -P \$1 -f "widget-host serve"); do sum=\$((sum + \$(grep '^VmRSS:' /proc/\$c/status | awk '{print \$2}'))); done; echo \$sum; }
start_board() { # the way the desktop starts it: no options, the user's own folders
  env -i HOME="$HOME_DIR" DISPLAY="\$DISPLAY" XAUTHORITY="\${XAUTHORITY:-}" DBUS_SESSION_BUS_ADDRESS="\$DBUS_SESSION_BUS_ADDRESS" \\
    PATH="\$PATH" \\
    GSK_RENDERER=cairo VELORA_WIDGETS_TRACE=1 "\$board" "\$@" 2>>"\$log" >/dev/null &
  echo \$!
}
hz=\$(getconf CLK_TCK)
: >"\$log"

# 1. The first minutes.
started=\$(now)
pid=\$(start_board)
focus "Photo Access"
echo "first start: the access prompt after \$(since \$started) s"
xdotool key Return
sleep 1
focus "Widgets"
mark=\$(wc -l <"\$log")
clicked=\$(now)
xdotool key ctrl+shift+o
main=\$(wait_line 'Velora_widget [A-Za-z]+ links Velora://[^_ ]+_' \$mark \$clicked)
predictive=\$(wait_line 'PredictiveFilters [A-Za-z]+ links Velora://[^_ ]+_' \$mark \$clicked)
lock=\$(wait_line 'first pixels|Lockscreen [A-Za-z]+ links' \$mark \$clicked)
imported=\$(wait_line 'Imported [0-9]+ photos' \$mark \$clicked)
echo "Import Pictures ($PHOTOS photos): import done after \$imported s; a photo in the main widget after \$main s," \\
     "in the predictive widget after \$predictive s; the lock screen drawn anew after \$lock s (goal: every widget within 10 s)"
grep -E "Imported|library changed" "\$log" | sed 's/^/  /' || true

# 2. Ten adds, each as soon as the gallery shows.
mark=\$(wc -l <"\$log")
for _ in \$(seq 1 10); do
  focus "Widgets"; xdotool key ctrl+n
  focus "Add Widget"; xdotool key Return
  sleep 2
done
echo "ten adds (first pixels, against the timeline request plus the drawing):"
tail -n +\$mark "\$log" | grep "first pixels" | sed -E 's/.*first pixels of ([^ ]+ [^ ]+) after ([0-9.]+) s \(its timeline request ([0-9.]+) s, its drawing ([0-9.]+) s\)/\1 \2 \3 \4/' |
  awk '{ratio = (\$4 + \$5 > 0) ? \$3 / (\$4 + \$5) : 0; printf "  %s %s: %.3f s, request + drawing %.3f s, %.1fx\n", \$1, \$2, \$3, \$4 + \$5, ratio}'

# 3. Idle on the real clock.
sleep 10
b0=\$(ticks \$pid); e0=\$(child_ticks \$pid)
sleep $IDLE
b1=\$(ticks \$pid); e1=\$(child_ticks \$pid)
echo "idle over $IDLE s: board and extension \$(echo "scale=3; ((\$b1 - \$b0) + (\$e1 - \$e0)) * 100 / \$hz / $IDLE" | bc)% of one core" \\
     "(goal: under 0.5%)"
focus "Widgets"; xdotool key ctrl+q
wait \$pid 2>/dev/null || true

# 4. Thirty simulated days on the library just imported.
pid=\$(start_board --now 2026-12-01T08:00 --speed $SPEED)
day_seconds=\$(echo "86400 / $SPEED" | bc -l)
begun=\$(now)
declare -A seen
declare -a starts peak
for day in \$(seq 0 29); do starts[\$day]=0; peak[\$day]=0; done
while :; do
  elapsed=\$(echo "\$(now) - \$begun" | bc -l)
  day=\$(echo "\$elapsed / \$day_seconds" | bc)
  [ "\$day" -ge 30 ] && break
  for c in \$(pgrep -P \$pid -f "widget-host serve" || true); do
    if [ -z "\${seen[\$c]:-}" ]; then seen[\$c]=1; starts[\$day]=\$((starts[\$day] + 1)); fi
  done
  r=\$(rss \$pid)
  [ "\$r" -gt "\${peak[\$day]}" ] && peak[\$day]=\$r
  sleep 0.2
done
kill \$pid; wait \$pid 2>/dev/null || true
echo "30 days: resident memory (board + extension) peak on day 1 \$((peak[0] / 1024)) MiB, on day 30 \$((peak[29] / 1024)) MiB" \\
     "(\$(echo "scale=1; (\${peak[29]} - \${peak[0]}) * 100 / \${peak[0]}" | bc)%; goal: within 20%)"
echo "extension starts per simulated day: \${starts[*]}"
INNER
chmod +x "$WORK/inner.sh"
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$WORK/inner.sh" 2> >(grep -v "dbus-daemon\|a11y\|SpiRegistry" >&2)
