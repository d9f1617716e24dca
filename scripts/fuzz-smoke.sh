#!/usr/bin/env bash
# fuzz-smoke.sh FUZZER SEED_DIR WORK_DIR SECONDS: a short libFuzzer run from the seeds.
set -euo pipefail
fuzzer="$1" seeds="$2" work="$3" seconds="$4"
rm -rf "$work" && mkdir -p "$work"
if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
