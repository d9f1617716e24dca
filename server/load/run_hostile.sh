#!/usr/bin/env bash
# The study list under normal load and under attack, in one bounded run:
#  1. throughput of the authenticated study list at 32 connections (wrk, SECONDS);
#  2. the same list from one signed-in client while 500 idle and 64 slow-header
#     connections are open (hostile_load.py): p50/p99, failures, thread and
#     descriptor counts of the service.
# Usage: server/load/run_hostile.sh [BINARY] [SECONDS]
#   BINARY defaults to build/dev/server/orvanta-server; any build of the service that
#   takes the same options can be measured the same way.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
binary="${1:-$repo/build/dev/server/orvanta-server}"
duration="${2:-20}"
data="${ORVANTA_LOAD_DATA:-/tmp/orvanta-load-data}"
port="${ORVANTA_LOAD_PORT:-18553}"
work="$(mktemp -d /tmp/orvanta-hostile.XXXXXX)"
server_pid=""

for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install wrk curl)"; exit 1; }
done
[ -x "$binary" ] || { echo "no such binary: $binary"; exit 1; }

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting $binary (the first start seeds the demo: takes a while)"
. "$here/start_demo.sh" LOAD

echo "== threads at rest: $(awk '/^Threads:/ {print $2}' /proc/$server_pid/status)"
echo "== study list, normal load: 32 connections, ${duration} s"
timeout $((duration + 30)) wrk -t4 -c32 -d"${duration}s" --timeout 10s --latency \
  -s "$here/check_envelope.lua" -H "Authorization: Bearer $token" "$list" | tee "$work/list.txt" |
  grep -E "Requests/sec|Latency|99%|50%|Non-2xx|Socket|envelope"
echo "== study list under attack: 500 idle + 64 slow-header connections, ${duration} s"
timeout $((duration + 120)) python3 "$here/hostile_load.py" 127.0.0.1 "$port" "$ca" "$token" \
  "$server_pid" --seconds "$duration" || echo "(the target was not met)"
kill -0 "$server_pid" 2>/dev/null && echo "== service still running" || echo "== service died"
