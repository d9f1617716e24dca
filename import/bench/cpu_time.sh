#!/usr/bin/env bash
# cpu_time.sh IMPORT_TOOL FILE [BLOCKS]: CPU time (user + system, from rusage) of one
# orvanta-import run of FILE with THREADS import threads (default 6) against the same run with
# one, pinned to CORES (default 9-14). The two alternate in BLOCKS blocks (default 9) of 20
# runs each; the medians of the blocks' per-run times give the ratio. rusage, not perf stat:
# perf's inherited counters cost every thread a share of their own, which weighs on the
# threaded side. Not part of the test command.
set -euo pipefail
tool="${1:?usage: cpu_time.sh IMPORT_TOOL FILE [BLOCKS]}"
file="${2:?usage: cpu_time.sh IMPORT_TOOL FILE [BLOCKS]}"
blocks="${3:-9}"
threads="${THREADS:-6}"
cores="${CORES:-9-14}"
[ -x /usr/bin/time ] || { echo "cpu_time.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

block() {  # THREADS: appends the block's CPU milliseconds per run to $work/THREADS
  ORVANTA_IMPORT_THREADS="$1" /usr/bin/time -f "%U %S" -o "$work/t" \
    bash -c 'for _ in $(seq 20); do taskset -c "$0" "$1" "$2" >/dev/null; done' \
    "$cores" "$tool" "$file"
  awk '{printf "%.2f\n", ($1 + $2) * 1000 / 20}' "$work/t" >>"$work/$1"
}
median() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
for _ in $(seq "$blocks"); do
  block 1
  block "$threads"
done
one="$(median "$work/1")"
many="$(median "$work/$threads")"
echo "cores $cores, $blocks blocks of 20 runs, CPU ms per run (median of blocks):"
echo "  1 thread : $one   (blocks: $(sort -n "$work/1" | tr '\n' ' '))"
echo "  $threads threads: $many   (blocks: $(sort -n "$work/$threads" | tr '\n' ' '))"
awk -v a="$many" -v b="$one" 'BEGIN {printf "  ratio    : %.2f\n", a / b}'
