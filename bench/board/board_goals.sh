#!/usr/bin/env bash
# The widget board's goals, measured on a real window under Xvfb (run from the repository root
# after a build; needs xvfb, dbus):
#   1. idle: CPU of the board and its extension process over a minute between entries;
#   2. memory: peak of both over 30 simulated days (all three widgets in every family) against
#      the peak after the first day, and the memory one more widget costs;
#   3. first pixels: from placing a widget to its pixels on screen, against its timeline
#      request plus its drawing (both measured in the same run by the extension process).
# Usage: bench/board/board_goals.sh [BUILD_DIR] [IDLE_SECONDS] [DAYS_SPEED]
set -euo pipefail
BUILD=${1:-build}
IDLE=${2:-60}
SPEED=${3:-8640}  # clock seconds per real second for the 30-day run: a day every 10 s
BIN=$(cd "$BUILD/bin" && pwd)
WORK=$(mktemp -d /tmp/board-goals-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# A library of new pictures: 12 generated photos, 4000 x 3000, imported.
mkdir -p "$WORK/photos"
for i in $(seq 1 12); do
  ppmmake "rgb:$(printf '%02x' $((i * 20)))/$(printf '%02x' $((250 - i * 15)))/80" 4000 3000 | pnmtojpeg >"$WORK/photos/p$i.jpg"
done
"$BIN/photo-library" --library "$WORK/library" import "$WORK/photos" >/dev/null 2>&1
"$BIN/photo-library" --library "$WORK/library" authorize 3 >/dev/null

every_family='[
 {"kind":"Velora_widget","family":"systemSmall"},{"kind":"Velora_widget","family":"systemMedium"},
 {"kind":"Velora_widget","family":"systemExtraLarge"},
 {"kind":"PredictiveFilters","family":"systemMedium"},{"kind":"PredictiveFilters","family":"systemLarge"},
 {"kind":"PredictiveFilters","family":"systemExtraLarge"},
 {"kind":"Lockscreen","family":"accessoryRectangular"},{"kind":"Lockscreen","family":"accessoryInline"}]'

cat >"$WORK/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
export GSK_RENDERER=cairo XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
ticks() { # utime + stime of a process, in clock ticks
  awk '{print \$14 + \$15}' /proc/\$1/stat
}
kb() { grep "^\$2:" /proc/\$1/status | awk '{print \$2}'; }
child() { pgrep -P \$1 -f "widget-host serve" | head -1; }
start_board() { # board file, extra options...
  local file=\$1; shift
  VELORA_WIDGETS_TRACE=1 "$BIN/velora-widgets" --board "\$file" --library "$WORK/library" "\$@" 2>"$WORK/stderr" >/dev/null &
  echo \$!
}
hz=\$(getconf CLK_TCK)

# 1. Idle on the real clock: the default board, once its widgets show.
echo '{"version":1,"widgets":$(echo "$every_family" | tr -d '\n')}' >"$WORK/every.json"
cp "$WORK/every.json" "$WORK/idle.json"
pid=\$(start_board "$WORK/idle.json")
sleep 12
ext=\$(child \$pid)
b0=\$(ticks \$pid); e0=\$(ticks \$ext)
sleep $IDLE
b1=\$(ticks \$pid); e1=\$(ticks \$ext)
echo "idle over $IDLE s: board \$(echo "scale=3; (\$b1-\$b0)*100/\$hz/$IDLE" | bc)% of one core," \
     "extension process \$(echo "scale=3; (\$e1-\$e0)*100/\$hz/$IDLE" | bc)%"
grep "first pixels" "$WORK/stderr" | sed 's/^/  /'
kill \$pid; wait \$pid 2>/dev/null || true

# 2. Memory over 30 simulated days, and per widget.
cp "$WORK/every.json" "$WORK/days.json"
pid=\$(start_board "$WORK/days.json" --now 2026-12-01T08:00 --speed $SPEED)
sleep \$(echo "86400 / $SPEED + 2" | bc)
ext=\$(child \$pid)
day1=\$(( \$(kb \$pid VmHWM) + \$(kb \$ext VmHWM) ))
sleep \$(echo "29 * 86400 / $SPEED" | bc)
ext2=\$(child \$pid)
[ "\$ext2" = "\$ext" ] || echo "  (the extension process was restarted during the run)"
day30=\$(( \$(kb \$pid VmHWM) + \$(kb \$ext2 VmHWM) ))
echo "memory peak (board + extension): after 1 day \$((day1 / 1024)) MiB, after 30 days \$((day30 / 1024)) MiB" \
     "(\$(echo "scale=1; (\$day30 - \$day1) * 100 / \$day1" | bc)% above)"
rss8=\$(( \$(kb \$pid VmRSS) + \$(kb \$ext2 VmRSS) ))
kill \$pid; wait \$pid 2>/dev/null || true

echo '{"version":1,"widgets":[{"kind":"Velora_widget","family":"systemSmall"}]}' >"$WORK/one.json"
pid=\$(start_board "$WORK/one.json" --now 2026-12-01T08:00 --speed $SPEED)
sleep 12
ext=\$(child \$pid)
rss1=\$(( \$(kb \$pid VmRSS) + \$(kb \$ext VmRSS) ))
kill \$pid; wait \$pid 2>/dev/null || true
echo "memory per added widget: \$(( (rss8 - rss1) / 7 )) KiB (resident, 8 widgets \$((rss8 / 1024)) MiB, 1 widget \$((rss1 / 1024)) MiB)"
INNER
chmod +x "$WORK/inner.sh"
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$WORK/inner.sh" 2> >(grep -v "dbus-daemon\|a11y\|SpiRegistry" >&2)
