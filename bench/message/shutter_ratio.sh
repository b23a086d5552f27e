#!/usr/bin/env bash
# The shot's goal on a shared, noisy machine: shutter to attachment on a fresh frame against
# encoding the composed picture alone (message_bench's FreshFrame and EncodeComposedPictureOnly),
# the two alternated: ROUNDS rounds, each running both measures in a process of its own, the
# order turned every round, so that both meet the machine's load as it changes. Prints each
# round's ratio and their median, with the load. Pin it to cores with taskset.
# usage: bench/message/shutter_ratio.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build="${1:-build}"
rounds="${2:-6}"
measure() { # benchmark name -> its mean real time in ms
  "$build/bin/message_bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="$1" 'index($1, name) { scale = $5 == "us" ? 1e-3 : $5 == "ns" ? 1e-6 : 1; print $3 * scale; exit }'
}
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ratios=()
for round in $(seq 1 "$rounds"); do
  if (( round % 2 )); then
    shot=$(measure ShutterToAttachment_FreshFrame); encode=$(measure EncodeComposedPictureOnly)
  else
    encode=$(measure EncodeComposedPictureOnly); shot=$(measure ShutterToAttachment_FreshFrame)
  fi
  ratio=$(echo "$shot / $encode" | bc -l)
  ratios+=("$ratio")
  printf "  round %d: shot %.2f ms, encode %.2f ms, %.2fx (load %s)\n" "$round" "$shot" "$encode" "$ratio" \
    "$(cut -d' ' -f1 /proc/loadavg)"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
  printf "median of the rounds: %.2fx (goal 2x, at a load under 2)\n", m }'
