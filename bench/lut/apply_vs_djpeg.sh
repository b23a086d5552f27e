#!/usr/bin/env bash
# `lut apply` of a 12 MP JPEG against decoding and re-encoding it with libjpeg-turbo's own tools
# (`djpeg | cjpeg`, the floor for any JPEG-to-JPEG edit), whole processes on one core, at the same
# JPEG quality. Each photo is a new picture for the tool: every run reads another file. At
# quality 90 and above the tool keeps the colour at full resolution (4:4:4, as libvips does);
# cjpeg halves it by default (4:2:0), so the same output's peer, `cjpeg -sample 1x1`, is beside.
# usage: bench/lut/apply_vs_djpeg.sh [BUILD_DIR] [CORE] [RUNS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
core="${2:-1}"
runs="${3:-10}"
source_photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg  # 4224 x 3168, from mate-backgrounds
for tool in hyperfine djpeg cjpeg vips; do
  command -v "$tool" >/dev/null || { echo "apply_vs_djpeg: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# runs + warm-up photos of 4000 x 3000, each slightly different so no two runs read the same file.
for i in $(seq 0 $((runs + 2))); do
  vips crop "$source_photo" "$scratch/crop.v" $((i * 7)) $((i * 5)) 4000 3000
  vips jpegsave "$scratch/crop.v" "$scratch/photo$i.jpg" --Q 92
done
rm -f "$scratch/crop.v"
echo 0 > "$scratch/n"; echo 0 > "$scratch/m"; echo 0 > "$scratch/k"
next() { local n; n=$(cat "$scratch/$1"); echo $((n + 1)) > "$scratch/$1"; echo "$scratch/photo$n.jpg"; }
export -f next; export scratch build

hyperfine --warmup 2 --runs "$runs" -N --export-markdown "$scratch/result.md" \
  -n "lut apply (trilinear)" "taskset -c $core bash -c '\"$build/bin/lut\" apply --quality 90 film7 \"\$(next n)\" \"$scratch/out.jpg\"'" \
  -n "djpeg | cjpeg" "taskset -c $core bash -c 'djpeg \"\$(next m)\" | cjpeg -quality 90 > \"$scratch/peer.jpg\"'" \
  -n "djpeg | cjpeg -sample 1x1" "taskset -c $core bash -c 'djpeg \"\$(next k)\" | cjpeg -quality 90 -sample 1x1 > \"$scratch/peer.jpg\"'"
cat "$scratch/result.md"
