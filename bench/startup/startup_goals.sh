#!/usr/bin/env bash
# The programs' start, measured on the installed tree (`cmake --install` of BUILD_DIR into a
# scratch prefix), whole processes pinned to one core:
#   1. `--help` of every installed program (hyperfine), beside `djpeg -version`, a C tool's start;
#   2. the shared objects each command-line tool loads for a real command: the dynamic loader's
#      own list (LD_DEBUG=files: what the program links and what it loads later with dlopen), plus
#      the loader itself, which is what /proc/PID/maps shows as shared objects;
#   3. `lut apply` of a new 12 MP photo against `djpeg | cjpeg -quality 90 -sample 1x1`, the
#      runs alternated, a new photo each round (bench/lut/apply_vs_djpeg.sh).
# hyperfine runs pinned to CORE and its commands inherit the core; until this version each
# command ran as `taskset -c CORE program`, which added taskset's own start (about 1 ms) to every
# figure, djpeg's too. The shared objects of the desktop programs' --help are listed beside
# the tools' (no goal of their own: the board's running process has one, board_footprint.sh).
# messages-host's row is a shot on a virtual camera (the camera extension in its compact
# presentation, the shutter tapped), added in this version.
# The --help runs go in rounds, every program a few runs each round, the order turned from round
# to round, so that a burst of load on the shared machine falls on all of them; until this
# version hyperfine ran all of one program's runs, then the next's.
# The extension process's start is cold_start_bench's (bench/startup/cold_start_bench.cpp); the
# board's footprint is board_footprint.sh's.
# usage: bench/startup/startup_goals.sh [BUILD_DIR] [CORE] [RUNS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
core="${2:-1}"
runs="${3:-20}"
for tool in hyperfine vips python3 taskset; do
  command -v "$tool" >/dev/null || { echo "startup_goals: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
bin="$scratch/prefix/bin"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), core $core"

echo
echo "1. --help, $runs rounds of 3 runs, alternated (goal: 10 ms each)"
names=() lines=()
for program in "$bin"/*; do names+=("$(basename "$program") --help"); lines+=("$program --help"); done
names+=("djpeg -version"); lines+=("djpeg -version")
for round in $(seq 1 "$runs"); do
  commands=()
  count=${#names[@]}
  for k in $(seq 0 $((count - 1))); do
    i=$(( (k + round) % count ))
    (( round % 2 )) && i=$(( count - 1 - i ))
    commands+=(-n "${names[$i]}" "${lines[$i]}")
  done
  taskset -c "$core" hyperfine -N --warmup 1 --runs 3 --export-json "$scratch/help$round.json" "${commands[@]}" \
    >/dev/null 2>&1
done
python3 - "$scratch" "$runs" <<'PY'
import json, statistics, sys
times = {}
for round in range(1, int(sys.argv[2]) + 1):
    for result in json.load(open(f"{sys.argv[1]}/help{round}.json"))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
for command in sorted(times, key=lambda c: (c.startswith("djpeg"), c)):
    t = times[command]
    print(f"  {command:<26} {statistics.mean(t) * 1000:7.2f} ms  (median {statistics.median(t) * 1000:.2f}, min {min(t) * 1000:.2f})")
PY

# Two 4000 x 3000 photos to import and edit.
source_photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg  # 4224 x 3168, from mate-backgrounds
mkdir -p "$scratch/import"
for i in 0 1; do
  vips crop "$source_photo" "$scratch/crop.v" $((i * 7)) $((i * 5)) 4000 3000
  vips jpegsave "$scratch/crop.v" "$scratch/import/photo$i.jpg" --Q 92
done
rm -f "$scratch/crop.v"

echo
echo "2. shared objects loaded (goal: 40 for each command-line tool)"
objects() { # command...
  echo $(( $(LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c "generating link map") + 1 ))
}
library="$scratch/library"
echo "  photo-library import     $(objects "$bin/photo-library" --library "$library" import "$scratch/import")"
"$bin/photo-library" --library "$library" authorize 3 >/dev/null
echo "  photo-library list       $(objects "$bin/photo-library" --library "$library" list)"
echo "  lut apply                $(objects "$bin/lut" apply --quality 90 film7 "$scratch/import/photo0.jpg" "$scratch/out.jpg")"
echo "  lut sheet                $(objects "$bin/lut" sheet "$scratch/import/photo0.jpg" "$scratch/sheet.jpg")"
echo "  widget-host list         $(objects "$bin/widget-host" list "$scratch/prefix/lib/velora/extensions/Velora-widget.so")"
echo "  widget-host render       $(objects "$bin/widget-host" render "$scratch/prefix/lib/velora/extensions/Velora-widget.so" \
  --library "$library" --kind Velora_widget --family systemSmall --out "$scratch/render")"
echo "  messages-host shot       $(cd "$scratch" && objects "$bin/messages-host" --camera back=scene \
  "camera-access grant" "present compact" "tap shutter")"
for program in velora-messages velora-widgets velora-open; do
  printf '  %-24s %s\n' "$program --help" "$(objects "$bin/$program" --help)"
done

echo
echo "3. lut apply of a new 12 MP photo against djpeg | cjpeg -sample 1x1, alternated (goal: 1.25x)"
"$(dirname "$0")/../lut/apply_vs_djpeg.sh" "$build" "$core" "$runs"
