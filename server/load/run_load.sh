#!/usr/bin/env bash
# Load test of orvanta-server on loopback TLS against nginx on the same cores, in one run;
# every step is bounded in time, the run stops by itself and ends what it started.
#  1. the authenticated study list at 32 connections, and nginx serving the same answer
#     bytes as a static file with the same certificate, in turns (ORVANTA_LOAD_ROUNDS,
#     default 2, turns of DURATION s each, so that a disturbance of the machine hits both
#     alike): requests/s, p50/p99 and errors of every turn, the sums over them and the ratio;
#  2. the download throughput of the ~50 MB model file of the large demo study, ours
#     against nginx serving the same file.
# The server and nginx run on ORVANTA_LOAD_SERVER_CPUS (default 9,10), wrk on
# ORVANTA_LOAD_CLIENT_CPUS (default 11,12) with one thread per core.
# Usage: server/load/run_load.sh [BUILD_DIR] [DURATION_SECONDS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build/server}"
duration="${2:-30}"
binary="$build/server/orvanta-server"
data="${ORVANTA_LOAD_DATA:-/tmp/orvanta-load-data}"   # kept between runs: seeding is slow
work="$(mktemp -d /tmp/orvanta-load.XXXXXX)"
port="${ORVANTA_LOAD_PORT:-18543}"
nginx_port=$((port + 1))
server_cpus="${ORVANTA_LOAD_SERVER_CPUS:-9,10}"
client_cpus="${ORVANTA_LOAD_CLIENT_CPUS:-11,12}"
connections=32
rounds="${ORVANTA_LOAD_ROUNDS:-2}"
server_pid=""
nginx_pid=""

for tool in wrk nginx curl python3 taskset ss; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install wrk nginx-light curl iproute2)"; exit 1; }
done
[ -x "$binary" ] || { echo "build orvanta-server first: $binary"; exit 1; }

cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

server_cores="$(taskset -c "$server_cpus" nproc)"
client_cores="$(taskset -c "$client_cpus" nproc)"
echo "== orvanta-server and nginx on cores $server_cpus ($server_cores), wrk on cores $client_cpus"
echo "== starting orvanta-server (first start seeds the demo, ~2M triangles: takes a while)"
. "$here/start_demo.sh" LOAD
curlc=(curl -sS --max-time 30 --cacert "$ca")
auth="Authorization: Bearer $token"
load() {  # load URL CONNECTIONS SECONDS OUT [wrk options]
  local url="$1" conns="$2" secs="$3" out="$4"
  shift 4
  timeout $((secs + 30)) taskset -c "$client_cpus" wrk -t"$((conns < client_cores ? conns : client_cores))" -c"$conns" -d"${secs}s" "$@" \
    -H "$auth" "$url" > "$out"
}

"${curlc[@]}" -H "$auth" "$list" > "$work/list.json"
read -r file_id file_size < <(python3 - "$work/list.json" "$base" "$ca" "$token" <<'PY'
import json, ssl, sys, urllib.request
page = json.load(open(sys.argv[1]))
base, ca, token = sys.argv[2], sys.argv[3], sys.argv[4]
ctx = ssl.create_default_context(cafile=ca)
best = (0, "")
for entry in page["data"]["studyList"]:
    guid = entry["arStudies"]["arStudyGUID"]
    req = urllib.request.Request(f"{base}/api/ARStudy/GetARStudyAgg/{guid}", headers={"Authorization": f"Bearer {token}"})
    info = json.load(urllib.request.urlopen(req, context=ctx, timeout=30))
    for d in info["data"]["modelFileInfoList"]:
        best = max(best, (d["fileSize"], d["id"]))
print(best[1], best[0])
PY
)
echo "== study list answer: $(wc -c < "$work/list.json") bytes; largest model file: $file_id ($file_size bytes)"

echo "== download, orvanta-server: 1 connection, 10 s"
load "$base/api/ARFile/download/$file_id" 1 10 "$work/ours.txt" --timeout 30s
confirm_listener

# nginx with the same certificate, the same bytes and as many workers as the server has
# cores, on the same cores; it keeps a connection for as many requests as the server does.
mkdir -p "$work/nginx/root" "$work/nginx/logs"
cp "$work/list.json" "$work/nginx/root/list.json"
"${curlc[@]}" -H "$auth" -o "$work/nginx/root/model.bin" "$base/api/ARFile/download/$file_id"
chmod 755 "$work" "$work/nginx" "$work/nginx/root"
chmod 644 "$work/nginx/root/list.json" "$work/nginx/root/model.bin"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $server_cores;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 1000;
  default_type application/json;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $data/tls/server.pem;
    ssl_certificate_key $data/tls/server.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    root $work/nginx/root;
  }
}
CONF
[ -z "$(listeners_of "$nginx_port")" ] || { echo "port $nginx_port is already in use"; exit 1; }
taskset -c "$server_cpus" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 1 50); do
  [ -n "$(listeners_of "$nginx_port")" ] && break
  sleep 0.1
done
cmp -s "$work/list.json" <("${curlc[@]}" "https://127.0.0.1:$nginx_port/list.json") ||
  { echo "nginx does not serve the same answer bytes"; exit 1; }

for round in $(seq 1 "$rounds"); do
  echo "== round $round, study list, orvanta-server: $connections connections, ${duration} s"
  load "$list" "$connections" "$duration" "$work/list.$round.txt" --timeout 10s --latency \
    -s "$here/check_envelope.lua"
  confirm_listener
  grep -E "Requests/sec|99%|50%|Non-2xx|Socket|envelope" "$work/list.$round.txt"
  echo "== round $round, study list bytes, nginx: $connections connections, ${duration} s"
  load "https://127.0.0.1:$nginx_port/list.json" "$connections" "$duration" \
    "$work/nginx-list.$round.txt" --timeout 10s --latency -s "$here/check_envelope.lua"
  grep -E "Requests/sec|99%|50%|Non-2xx|Socket|envelope" "$work/nginx-list.$round.txt"
done

echo "== download, nginx: 1 connection, 10 s"
load "https://127.0.0.1:$nginx_port/model.bin" 1 10 "$work/nginx.txt" --timeout 30s

python3 - "$work" "$file_size" "$server_cpus" "$client_cpus" "$rounds" <<'PY'
import re, sys
work, size, server_cpus, client_cpus = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rounds = int(sys.argv[5])
def read(name): return open(f"{work}/{name}").read()
def num(text):
    scale = {"B": 1, "KB": 1024, "MB": 1024**2, "GB": 1024**3}
    m = re.match(r"([\d.]+)(\w+)", text)
    return float(m.group(1)) * scale[m.group(2)]
def ms(text):
    m = re.match(r"([\d.]+)(us|ms|s)", text)
    return float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)]
def list_figures(name):
    t = read(name)
    rps = float(re.search(r"Requests/sec:\s+(\S+)", t).group(1))
    p50 = ms(re.search(r"^\s+50%\s+(\S+)", t, re.M).group(1))
    p99 = ms(re.search(r"^\s+99%\s+(\S+)", t, re.M).group(1))
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", t)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", t)
    env = int(re.search(r"envelope failures: (\d+)", t).group(1))
    errors = (int(non2xx.group(1)) if non2xx else 0) + (sum(map(int, sock.groups())) if sock else 0) + env
    return rps, p50, p99, errors
def overall(prefix):
    runs = [list_figures(f"{prefix}.{r}.txt") for r in range(1, rounds + 1)]
    return (sum(r[0] for r in runs) / rounds, max(r[1] for r in runs),
            max(r[2] for r in runs), sum(r[3] for r in runs)), runs
ours, our_runs = overall("list")
theirs, their_runs = overall("nginx-list")
print(f"\n== summary (servers on cores {server_cpus}, wrk on cores {client_cpus})")
print("| study list, 32 connections | requests/s | p50 ms | p99 ms | errors |")
print("|---|---|---|---|---|")
for r in range(rounds):
    for label, runs in (("orvanta-server", our_runs), ("nginx, same bytes", their_runs)):
        rps, p50, p99, errors = runs[r]
        print(f"| turn {r + 1}, {label} | {rps:.0f} | {p50:.2f} | {p99:.2f} | {errors} |")
for label, (rps, p50, p99, errors) in (("orvanta-server, mean (worst p50/p99)", ours),
                                       ("nginx, mean (worst p50/p99)", theirs)):
    print(f"| {label} | {rps:.0f} | {p50:.2f} | {p99:.2f} | {errors} |")
ratio = ours[0] / theirs[0]
print(f"ratio orvanta-server / nginx: {ratio:.2f} (turns: " +
      ", ".join(f"{o[0] / t[0]:.2f}" for o, t in zip(our_runs, their_runs)) + ")")
for name, label in (("ours.txt", "orvanta-server"), ("nginx.txt", "nginx")):
    t = read(name)
    rate = num(re.search(r"Transfer/sec:\s+(\S+)", t).group(1)) / 1024**2
    reqs = re.search(r"(\d+) requests in", t).group(1)
    print(f"download {size/1e6:.1f} MB file, {label}: {rate:.0f} MiB/s ({reqs} downloads in 10 s)")
ok = ratio >= 0.25 and ours[2] <= 20 and ours[3] == 0
print("study list target (>= 0.25 x nginx, p99 <= 20 ms, 0 errors): " + ("met" if ok else "NOT met"))
PY
