#!/usr/bin/env bash
# The floor under any import that decodes with libjpeg-turbo: djpeg alone, decoding the same 200
# photos as photos_bench's Import200 (the demo photographs in turn) at the DCT scale a fit to 640
# takes, to /dev/null, on one core. Compare with Import200/threads:1 and VipsThumbnail640/threads:1.
# usage: bench/photos/libjpeg_floor.sh [CORE]
set -euo pipefail
core="${1:-1}"
command -v djpeg >/dev/null || { echo "libjpeg_floor: djpeg is missing (scripts/bootstrap installs it)" >&2; exit 1; }
mapfile -t sources < <(ls /usr/share/backgrounds/*.jpg /usr/share/backgrounds/mate/nature/*.jpg 2>/dev/null | LC_ALL=C sort)
[[ ${#sources[@]} -gt 0 ]] || { echo "libjpeg_floor: no demo photos (scripts/bootstrap installs them)" >&2; exit 1; }
files=()
for i in $(seq 0 199); do files+=("${sources[$((i % ${#sources[@]}))]}"); done
cat "${files[@]}" >/dev/null  # warm: the floor is the decoding, not the disk
for scale in 1/4 1/8; do
  start=$(date +%s.%N)
  for file in "${files[@]}"; do taskset -c "$core" djpeg -scale "$scale" -outfile /dev/null "$file"; done
  end=$(date +%s.%N)
  start_only=$(date +%s.%N)
  for file in "${files[@]}"; do taskset -c "$core" true; done
  end_only=$(date +%s.%N)
  echo "djpeg -scale $scale, 200 photos, core $core: $(echo "$end - $start - ($end_only - $start_only)" | bc -l | xargs printf '%.2f') s (process starts taken out)"
done
