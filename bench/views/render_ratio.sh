#!/usr/bin/env bash
# The render goal on a shared, noisy machine: runs the render and its Cairo peers interleaved,
# ROUNDS times 10 repetitions, and prints each one's fastest repetition and their ratios
# (interference only ever adds time, so the minimum is the steadiest figure).
# usage: bench/views/render_ratio.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build="${1:-build}"
rounds="${2:-5}"
for _ in $(seq 1 "$rounds"); do
  "$build/bin/views_bench" --benchmark_filter='RenderMediumPhotoWidget$|CairoPhotoAlone' --benchmark_repetitions=10 \
    --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null
done | awk -F, '/^"BM_/ && $1 !~ /_(mean|median|stddev|cv)"/ { gsub(/"/, "", $1); if (!($1 in m) || $4 < m[$1]) m[$1] = $4 }
  END {
    r = m["BM_RenderMediumPhotoWidget"]; a = m["BM_CairoPhotoAlone"]; b = m["BM_CairoPhotoAloneInPlace"]
    printf "render %.3f ms | Cairo photo alone %.3f ms (%.2fx) | in place %.3f ms (%.2fx)\n", r, a, r / a, b, r / b
  }'
