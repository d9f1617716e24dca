#!/usr/bin/env bash
# Load test of orvanta-server on loopback TLS; every step is bounded in time, the run
# stops by itself and ends the processes it started.
#  1. the authenticated study list at 32 connections for 30 s (latency p50/p99, errors);
#  2. the download throughput of the ~50 MB model file of the large demo study, ours
#     against nginx serving the same file with the same certificate, in the same run.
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
server_pid=""
nginx_pid=""

for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install wrk nginx-light curl)"; exit 1; }
done
[ -x "$binary" ] || { echo "build orvanta-server first: $binary"; exit 1; }

cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting orvanta-server (first start seeds the demo, ~2M triangles: takes a while)"
"$binary" --demo --data "$data" --listen "127.0.0.1:$port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
  grep -q "demo account: phone 13800000002" "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 1
done
base="https://127.0.0.1:$port"
ca="$data/tls/ca.pem"
curlc=(curl -sS --max-time 30 --cacert "$ca")

pwd_md5="$(printf '%s' demo1234 | md5sum | cut -d' ' -f1)"
token="$("${curlc[@]}" -H 'Content-Type: application/json' \
  -d "{\"Pwd\":\"$pwd_md5\",\"LoginMethod\":2,\"ClientId\":\"LOAD\",\"channel\":\"0\",\"softwareId\":\"Orvanta\",\"Phone\":\"13800000001\"}" \
  "$base/api/ARAuth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["pwd"])')"
auth="Authorization: Bearer $token"

list="$base/api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1"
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
echo "== largest model file: $file_id ($file_size bytes)"

echo "== study list: 32 connections, ${duration} s"
timeout $((duration + 30)) wrk -t4 -c32 -d"${duration}s" --timeout 10s --latency \
  -s "$here/check_envelope.lua" -H "$auth" "$list" | tee "$work/list.txt"

echo "== download, orvanta-server: 1 connection, 10 s"
timeout 60 wrk -t1 -c1 -d10s --timeout 30s -H "$auth" "$base/api/ARFile/download/$file_id" | tee "$work/ours.txt"

# nginx with the same certificate and the same bytes.
mkdir -p "$work/nginx/root" "$work/nginx/logs"
"${curlc[@]}" -H "$auth" -o "$work/nginx/root/model.bin" "$base/api/ARFile/download/$file_id"
chmod 755 "$work" "$work/nginx" "$work/nginx/root"
chmod 644 "$work/nginx/root/model.bin"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 1;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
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
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
sleep 1
echo "== download, nginx: 1 connection, 10 s"
timeout 60 wrk -t1 -c1 -d10s --timeout 30s "https://127.0.0.1:$nginx_port/model.bin" | tee "$work/nginx.txt"

python3 - "$work" "$file_size" <<'PY'
import re, sys
work, size = sys.argv[1], int(sys.argv[2])
def read(name): return open(f"{work}/{name}").read()
def num(text):
    scale = {"B": 1, "KB": 1024, "MB": 1024**2, "GB": 1024**3}
    m = re.match(r"([\d.]+)(\w+)", text)
    return float(m.group(1)) * scale[m.group(2)]
lst = read("list.txt")
p50 = re.search(r"^\s+50%\s+(\S+)", lst, re.M).group(1)
p99 = re.search(r"^\s+99%\s+(\S+)", lst, re.M).group(1)
rps = re.search(r"Requests/sec:\s+(\S+)", lst).group(1)
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", lst)
sock = re.search(r"Socket errors: (.*)", lst)
env = re.search(r"envelope failures: (\d+)", lst).group(1)
print("\n== summary")
print(f"study list: p50 {p50}, p99 {p99}, {rps} requests/s, non-2xx {non2xx.group(1) if non2xx else 0}, "
      f"socket errors {sock.group(1) if sock else 'none'}, envelope failures {env}")
for name, label in (("ours.txt", "orvanta-server"), ("nginx.txt", "nginx")):
    t = read(name)
    rate = num(re.search(r"Transfer/sec:\s+(\S+)", t).group(1)) / 1024**2
    reqs = re.search(r"(\d+) requests in", t).group(1)
    print(f"download {size/1e6:.1f} MB file, {label}: {rate:.0f} MiB/s ({reqs} downloads in 10 s)")
PY
