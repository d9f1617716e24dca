#!/usr/bin/env bash
# The study list through haproxy with one node and then with two, in one bounded run:
# each node on its own cores, PostgreSQL, haproxy and wrk on theirs. The default layout
# takes cores 3-12: node A on 3,4, node B on 5,6, PostgreSQL on 7,8, haproxy on 9 and wrk
# (one thread per core) on 10-12; the one-node run uses node A's cores. Other layouts:
#   ORVANTA_CLUSTER_NODE_CPUS   core lists of the nodes, one per node ("3,4 5,6")
#   ORVANTA_CLUSTER_PG_CPUS     PostgreSQL ("7,8")
#   ORVANTA_CLUSTER_LB_CPUS     haproxy ("9")
#   ORVANTA_CLUSTER_CLIENT_CPUS wrk ("10-12")
# Prints requests/s, p99 and errors of both and whether two nodes reach 1.6 x one node
# with p99 <= 50 ms and no error.
# Usage: server/cluster/run_cluster_load.sh [BINARY] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
binary="${1:-$repo/build/dev/server/orvanta-server}"
seconds="${2:-20}"
read -r -a node_cpus <<< "${ORVANTA_CLUSTER_NODE_CPUS:-3,4 5,6}"
export ORVANTA_CLUSTER_PG_CPUS="${ORVANTA_CLUSTER_PG_CPUS:-7,8}"
export ORVANTA_CLUSTER_LB_CPUS="${ORVANTA_CLUSTER_LB_CPUS:-9}"
client_cpus="${ORVANTA_CLUSTER_CLIENT_CPUS:-10-12}"
client_threads="$(taskset -c "$client_cpus" nproc)"
out="$(mktemp -d /tmp/orvanta-cluster-load.XXXXXX)"
trap 'rm -rf "$out"' EXIT
command -v wrk >/dev/null || { echo "missing wrk (apt-get install wrk)"; exit 1; }

measure() {  # run inside run-cluster.sh: sign in, then wrk on the study list
  local pwd_md5 token
  pwd_md5="$(printf '%s' demo1234 | md5sum | cut -d' ' -f1)"
  token="$(curl -sS --max-time 30 --cacert "$CLUSTER_CA" -H 'Content-Type: application/json' \
    -d "{\"Pwd\":\"$pwd_md5\",\"LoginMethod\":2,\"ClientId\":\"LOAD\",\"channel\":\"0\",\"softwareId\":\"Orvanta\",\"Phone\":\"13800000001\"}" \
    "${CLUSTER_URL}api/ARAuth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["pwd"])')"
  timeout $((seconds + 30)) taskset -c "$client_cpus" wrk -t"$client_threads" -c32 -d"${seconds}s" --timeout 10s \
    --latency -s "$repo/server/load/check_envelope.lua" -H "Authorization: Bearer $token" \
    "${CLUSTER_URL}api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1"
}
export -f measure
export repo seconds client_cpus client_threads

for n in 1 2; do
  echo "== $n node(s): nodes on cores ${node_cpus[*]:0:$n}, PostgreSQL on $ORVANTA_CLUSTER_PG_CPUS, haproxy on $ORVANTA_CLUSTER_LB_CPUS, wrk on $client_cpus"
  ORVANTA_CLUSTER_NODE_CPUS="${node_cpus[*]:0:$n}" \
    "$here/run-cluster.sh" "$binary" "$n" -- bash -c measure > "$out/$n.txt" 2>&1 || { cat "$out/$n.txt"; exit 1; }
  grep -E "Requests/sec|99%|Non-2xx|Socket|envelope" "$out/$n.txt"
done

python3 - "$out" <<'PY'
import re, sys
out = sys.argv[1]
def figures(n):
    t = open(f"{out}/{n}.txt").read()
    rps = float(re.search(r"Requests/sec:\s+(\S+)", t).group(1))
    m = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)", t, re.M)
    p99 = float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)]
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", t)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", t)
    env = int(re.search(r"envelope failures: (\d+)", t).group(1))
    errors = (int(non2xx.group(1)) if non2xx else 0) + (sum(map(int, sock.groups())) if sock else 0) + env
    return rps, p99, errors
one, two = figures(1), figures(2)
print("\n| study list through haproxy, 32 connections | requests/s | p99 ms | errors |")
print("|---|---|---|---|")
print(f"| 1 node | {one[0]:.0f} | {one[1]:.2f} | {one[2]} |")
print(f"| 2 nodes | {two[0]:.0f} | {two[1]:.2f} | {two[2]} |")
ratio = two[0] / one[0]
print(f"2 nodes / 1 node: {ratio:.2f}")
ok = ratio >= 1.6 and two[1] <= 50 and one[1] <= 50 and one[2] == 0 and two[2] == 0
print("target (>= 1.6 x, p99 <= 50 ms, 0 errors): " + ("met" if ok else "NOT met"))
PY
