#!/usr/bin/env bash
# `lut apply` of a 12 MP JPEG against decoding and re-encoding it with libjpeg-turbo's own tools
# (`djpeg | cjpeg`, the floor for any JPEG-to-JPEG edit), whole processes on one core, at the same
# JPEG quality. At quality 90 and above the tool keeps the colour at full resolution (4:4:4, as
# libvips does); cjpeg halves it by default (4:2:0), so the same output's peer, `cjpeg -sample
# 1x1`, is the ratio's other side, and the default beside it.
# Each round is a new photo (a 4000 x 3000 crop moved a little) for every command, and runs each
# command once with hyperfine, the order turned every round, so that ours and the peers
# alternate through the machine's changing load (until an earlier version hyperfine ran all of
# one command's runs, then the next's, each run on another photo).
# hyperfine itself runs pinned to CORE, and the commands inherit it: ours is the program alone,
# each peer the pipeline in `sh -c` (the shell is what makes the pipe). Until this version each
# command ran as `taskset -c CORE bash -c '...'`, which added the start of taskset and bash to
# both sides alike and so shrank the ratio.
# usage: bench/lut/apply_vs_djpeg.sh [BUILD_DIR] [CORE] [ROUNDS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
core="${2:-1}"
rounds="${3:-20}"
source_photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg  # 4224 x 3168, from mate-backgrounds
for tool in hyperfine djpeg cjpeg vips python3 taskset; do
  command -v "$tool" >/dev/null || { echo "apply_vs_djpeg: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for i in $(seq 0 $((rounds + 2))); do
  vips crop "$source_photo" "$scratch/crop.v" $((i * 7 % 224)) $((i * 5 % 168)) 4000 3000
  vips jpegsave "$scratch/crop.v" "$scratch/photo$i.jpg" --Q 92
done
rm -f "$scratch/crop.v"

ours() { echo "\"$build/bin/lut\" apply --quality 90 film7 \"$scratch/photo$1.jpg\" \"$scratch/out.jpg\""; }
same() { echo "sh -c 'djpeg \"$scratch/photo$1.jpg\" | cjpeg -quality 90 -sample 1x1 > \"$scratch/peer.jpg\"'"; }
halved() { echo "sh -c 'djpeg \"$scratch/photo$1.jpg\" | cjpeg -quality 90 > \"$scratch/peer.jpg\"'"; }
round() { # photo, output, then the commands' names in the order to run them
  local photo=$1 out=$2; shift 2
  local arguments=()
  for name in "$@"; do arguments+=(-n "$name" "$("$name" "$photo")"); done
  taskset -c "$core" hyperfine -N --runs 1 --export-json "$out" "${arguments[@]}" >/dev/null 2>&1
}
round $((rounds + 1)) /dev/null ours same halved  # warm-up: the programs' files in the page cache
round $((rounds + 2)) /dev/null same halved ours
for i in $(seq 1 "$rounds"); do
  case $((i % 3)) in
    0) round "$i" "$scratch/round$i.json" ours same halved ;;
    1) round "$i" "$scratch/round$i.json" same halved ours ;;
    2) round "$i" "$scratch/round$i.json" halved ours same ;;
  esac
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), core $core, $rounds rounds"
python3 - "$scratch" "$rounds" <<'PY'
import json, statistics, sys
scratch, rounds = sys.argv[1], int(sys.argv[2])
times = {"ours": [], "same": [], "halved": []}
for i in range(1, rounds + 1):
    for result in json.load(open(f"{scratch}/round{i}.json"))["results"]:
        times[result["command"]].append(result["times"][0])
names = {"ours": "lut apply --quality 90 (trilinear)", "same": "djpeg | cjpeg -quality 90 -sample 1x1",
         "halved": "djpeg | cjpeg -quality 90 (4:2:0)"}
for key, name in names.items():
    print(f"  {name:<40} median {statistics.median(times[key]) * 1000:6.1f} ms  mean {statistics.mean(times[key]) * 1000:6.1f} ms")
ratios = [o / p for o, p in zip(times["ours"], times["same"])]
print(f"  lut apply / djpeg | cjpeg -sample 1x1: ratio of medians {statistics.median(times['ours']) / statistics.median(times['same']):.3f}x,"
      f" median of the rounds' ratios {statistics.median(ratios):.3f}x (goal 1.25x)")
PY
