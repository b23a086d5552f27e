#!/usr/bin/env bash
# The board's footprint with its default board on the demo library, as a new user starts it
# (fresh settings, access allowed), in a real window under Xvfb: once the widgets show, the
# shared objects each process maps (distinct files ending in .so in /proc/PID/maps) and the two
# processes' proportional set size (Pss in /proc/PID/smaps_rollup), for the board and for its
# extension process (`widget-host serve`). GTK's renderer is the one a desktop without GL would
# use (GSK_RENDERER=cairo) and, beside it, GTK's default; under Xvfb the latter is Mesa's software
# GL, which maps the GL drivers a desktop with a GPU maps too.
# Goals: the board 120 shared objects, the extension process 60, both together 70 MB PSS.
# usage: bench/startup/board_footprint.sh [BUILD_DIR] [SETTLE_SECONDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SETTLE=${2:-6}
WORK=$(mktemp -d /tmp/board-footprint-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/photo-library" sample "$WORK/library" >/dev/null 2>&1
"$BUILD/bin/photo-library" --library "$WORK/library" authorize 3 >/dev/null

cat >"$WORK/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
objects() { grep -o '/[^ ]*\.so[^ ]*\$' /proc/\$1/maps | sort -u | wc -l; }
pss() { awk '/^Pss:/ {print \$2}' /proc/\$1/smaps_rollup; }
gl_pss() { awk '/^[0-9a-f]+-/ { gl = \$6 ~ /libLLVM|\/dri\/|libGL|libEGL|libglapi|libgbm|libgallium/ }
  gl && /^Pss:/ { sum += \$2 } END { print sum + 0 }' /proc/\$1/smaps; }
for renderer in cairo default gl-disabled; do
  home="$WORK/home-\$renderer"
  mkdir -p "\$home"
  unset GSK_RENDERER GDK_DEBUG
  if [ "\$renderer" = cairo ]; then export GSK_RENDERER=cairo; fi
  if [ "\$renderer" = gl-disabled ]; then export GDK_DEBUG=gl-disable; fi
  HOME="\$home" XDG_CONFIG_HOME="\$home/config" XDG_DATA_HOME="\$home/data" XDG_CACHE_HOME="\$home/cache" \
    "$BUILD/bin/velora-widgets" --library "$WORK/library" >/dev/null 2>"$WORK/stderr-\$renderer" &
  board=\$!
  sleep $SETTLE
  ext=\$(pgrep -P \$board -f "widget-host serve" | head -1 || true)
  b_objects=\$(objects \$board); b_pss=\$(pss \$board); b_gl=\$(gl_pss \$board)
  if [ -n "\$ext" ]; then e_objects=\$(objects \$ext); e_pss=\$(pss \$ext); else e_objects=-; e_pss=0; fi
  echo "renderer \$renderer: board \$b_objects shared objects, \$((b_pss / 1024)) MB PSS;" \
       "extension process \$e_objects shared objects, \$((e_pss / 1024)) MB PSS;" \
       "together \$(((b_pss + e_pss) / 1024)) MB PSS; the board's GL driver stack \$((b_gl / 1024)) MB of it"
  [ -n "\$ext" ] || echo "  (no extension process was running \$SETTLE s after the start)"
  kill \$board; wait \$board 2>/dev/null || true
done
INNER
chmod +x "$WORK/inner.sh"
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$WORK/inner.sh" 2> >(grep -v "dbus-daemon\|a11y\|SpiRegistry" >&2) | grep -v SpiRegistry
