#!/usr/bin/env bash
# Soak of orvanta-server: the authenticated study list at half the maximum rate for
# SECONDS (default 1800), sampling the service's memory and open descriptors every
# 10 s. Passes when memory stays within +10 % of its level after the first minute (or
# the first tenth of a short run), descriptors stay flat (within 4) and there are no
# errors. Not part of ctest; every step is bounded and the server it starts is ended.
# Usage: server/load/soak.sh [BINARY] [SECONDS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
binary="${1:-$repo/build/dev/server/orvanta-server}"
duration="${2:-1800}"
data="${ORVANTA_LOAD_DATA:-/tmp/orvanta-load-data}"
port="${ORVANTA_LOAD_PORT:-18563}"
connections=64
work="$(mktemp -d /tmp/orvanta-soak.XXXXXX)"
server_pid=""
sampler_pid=""

for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install wrk curl)"; exit 1; }
done
[ -x "$binary" ] || { echo "no such binary: $binary"; exit 1; }

cleanup() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/start_demo.sh" SOAK

echo "== maximum rate: $connections connections, 10 s"
timeout 60 wrk -t4 -c"$connections" -d10s --timeout 10s -H "Authorization: Bearer $token" \
  "$list" > "$work/max.txt"
max_rate="$(awk '/Requests\/sec/ {print $2}' "$work/max.txt")"
# Each connection paces itself: one request every connections / (max_rate / 2) seconds,
# less about a millisecond for the answer itself.
delay_ms="$(python3 -c "print(max(0, round(1000 * $connections / ($max_rate / 2)) - 1))")"
echo "maximum $max_rate requests/s; soak at about half: $delay_ms ms pause per connection"

sample() {
  while kill -0 "$server_pid" 2>/dev/null; do
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$server_pid/status")"
    fds="$(ls "/proc/$server_pid/fd" | wc -l)"
    threads="$(awk '/^Threads:/ {print $2}' "/proc/$server_pid/status")"
    echo "$(date +%s) $rss $fds $threads" >> "$work/samples.txt"
    sleep 10
  done
}
sample &
sampler_pid=$!

echo "== soak: ${duration} s"
soak_start="$(date +%s)"
timeout $((duration + 60)) wrk -t4 -c"$connections" -d"${duration}s" --timeout 10s --latency \
  -s "$here/soak.lua" -H "Authorization: Bearer $token" "$list" -- "$delay_ms" | tee "$work/soak.txt"
soak_end="$(date +%s)"
sleep 11  # one sample after the load, connections closed
kill "$sampler_pid" 2>/dev/null || true
sampler_pid=""

python3 - "$work" "$duration" "$max_rate" "$soak_start" "$soak_end" <<'PY'
import re, sys
work, duration, max_rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
start, end = int(sys.argv[4]), int(sys.argv[5])
samples = [tuple(map(int, l.split())) for l in open(f"{work}/samples.txt") if l.strip()]
soak = open(f"{work}/soak.txt").read()
warm = min(60, max(10, duration // 10))
during = [s for s in samples if start + warm <= s[0] <= end - 2]
base = during[0]
rss_end = during[-1][1]
growth = (rss_end - base[1]) / base[1] * 100
loaded = [s[2] for s in during]
fd_spread = max(loaded) - min(loaded) if loaded else 0
rate = float(re.search(r"Requests/sec:\s+(\S+)", soak).group(1))
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", soak)
sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", soak)
env = int(re.search(r"envelope failures: (\d+)", soak).group(1))
errors = (int(non2xx.group(1)) if non2xx else 0) + (sum(map(int, sock.groups())) if sock else 0) + env
print("\n== soak summary")
print(f"rate {rate:.0f} requests/s ({rate / max_rate * 100:.0f} % of the maximum {max_rate:.0f})")
print(f"memory {base[1]} kB after warm-up, {rss_end} kB at the end: {growth:+.1f} %")
print(f"descriptors under load {min(loaded) if loaded else '?'}-{max(loaded) if loaded else '?'}, "
      f"after the load {samples[-1][2]}; threads {min(s[3] for s in samples)}-{max(s[3] for s in samples)}")
print(f"errors {errors}")
print("memory by minute (kB): " + " ".join(str(s[1]) for s in during[::6]))
ok = growth <= 10 and fd_spread <= 4 and errors == 0
print("soak " + ("passed" if ok else "FAILED"))
sys.exit(0 if ok else 1)
PY
