#!/usr/bin/env bash
# The study list through haproxy with one node and with two, in one bounded run: one
# cluster of two nodes, measured in turns through a haproxy frontend that sends
# everything to node 1 and through the one that balances over both (ROUNDS turns of
# SECONDS each way, so that a disturbance of the machine hits both alike). Each node is
# on its own cores, PostgreSQL, haproxy and wrk on theirs. The default layout takes cores
# 3-12: node 1 on 3,4, node 2 on 5,6, PostgreSQL on 7,8, haproxy on 9 and wrk (one thread
# per core) on 10-12. Other layouts:
#   ORVANTA_CLUSTER_NODE_CPUS   core lists of the nodes, one per node ("3,4 5,6")
#   ORVANTA_CLUSTER_PG_CPUS     PostgreSQL ("7,8")
#   ORVANTA_CLUSTER_LB_CPUS     haproxy ("9")
#   ORVANTA_CLUSTER_CLIENT_CPUS wrk ("10-12")
#   ORVANTA_CLUSTER_ROUNDS      turns each way (2)
# Prints requests/s, p99 and errors of every turn and of both in all, and whether two
# nodes reach 1.6 x one node with p99 <= 50 ms and no error.
# Usage: server/cluster/run_cluster_load.sh [BINARY] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
binary="${1:-$repo/build/dev/server/orvanta-server}"
seconds="${2:-15}"
export ORVANTA_CLUSTER_NODE_CPUS="${ORVANTA_CLUSTER_NODE_CPUS:-3,4 5,6}"
export ORVANTA_CLUSTER_PG_CPUS="${ORVANTA_CLUSTER_PG_CPUS:-7,8}"
export ORVANTA_CLUSTER_LB_CPUS="${ORVANTA_CLUSTER_LB_CPUS:-9}"
client_cpus="${ORVANTA_CLUSTER_CLIENT_CPUS:-10-12}"
client_threads="$(taskset -c "$client_cpus" nproc)"
rounds="${ORVANTA_CLUSTER_ROUNDS:-2}"
out="$(mktemp -d /tmp/orvanta-cluster-load.XXXXXX)"
trap 'rm -rf "$out"' EXIT
command -v wrk >/dev/null || { echo "missing wrk (apt-get install wrk)"; exit 1; }

measure() {  # run inside run-cluster.sh: sign in, then wrk on the study list in turns
  local pwd_md5 token path r n url
  pwd_md5="$(printf '%s' demo1234 | md5sum | cut -d' ' -f1)"
  token="$(curl -sS --max-time 30 --cacert "$CLUSTER_CA" -H 'Content-Type: application/json' \
    -d "{\"Pwd\":\"$pwd_md5\",\"LoginMethod\":2,\"ClientId\":\"LOAD\",\"channel\":\"0\",\"softwareId\":\"Orvanta\",\"Phone\":\"13800000001\"}" \
    "${CLUSTER_URL}api/ARAuth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["pwd"])')"
  path="api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1"
  for r in $(seq 1 "$rounds"); do
    for n in 1 2; do
      url="$CLUSTER_URL"
      [ "$n" = 1 ] && url="$CLUSTER_FIRST_URL"
      timeout $((seconds + 30)) taskset -c "$client_cpus" wrk -t"$client_threads" -c32 -d"${seconds}s" \
        --timeout 10s --latency -s "$repo/server/load/check_envelope.lua" \
        -H "Authorization: Bearer $token" "$url$path" > "$out/$n.$r.txt"
      echo "== round $r, $n node(s): $(grep -E "Requests/sec|99%|envelope" "$out/$n.$r.txt" | tr -s ' \n' ' ')"
    done
  done
}
export -f measure
export repo seconds client_cpus client_threads rounds out

read -r -a cpus <<< "$ORVANTA_CLUSTER_NODE_CPUS"
echo "== nodes on cores ${cpus[*]}, PostgreSQL on $ORVANTA_CLUSTER_PG_CPUS, haproxy on $ORVANTA_CLUSTER_LB_CPUS, wrk on $client_cpus ($client_threads threads)"
"$here/run-cluster.sh" "$binary" 2 -- bash -c measure > "$out/cluster.txt" 2>&1 ||
  { cat "$out/cluster.txt"; exit 1; }
grep "^== round" "$out/cluster.txt"

python3 - "$out" "$rounds" <<'PY'
import re, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def figures(name):
    t = open(f"{out}/{name}").read()
    rps = float(re.search(r"Requests/sec:\s+(\S+)", t).group(1))
    m = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)", t, re.M)
    p99 = float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)]
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", t)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", t)
    env = int(re.search(r"envelope failures: (\d+)", t).group(1))
    errors = (int(non2xx.group(1)) if non2xx else 0) + (sum(map(int, sock.groups())) if sock else 0) + env
    return rps, p99, errors
def total(n):
    runs = [figures(f"{n}.{r}.txt") for r in range(1, rounds + 1)]
    return sum(r[0] for r in runs) / len(runs), max(r[1] for r in runs), sum(r[2] for r in runs)
one, two = total(1), total(2)
print(f"\n| study list through haproxy, 32 connections, mean of {rounds} turns | requests/s | worst p99 ms | errors |")
print("|---|---|---|---|")
print(f"| 1 node | {one[0]:.0f} | {one[1]:.2f} | {one[2]} |")
print(f"| 2 nodes | {two[0]:.0f} | {two[1]:.2f} | {two[2]} |")
ratio = two[0] / one[0]
print(f"2 nodes / 1 node: {ratio:.2f}")
ok = ratio >= 1.6 and two[1] <= 50 and one[1] <= 50 and one[2] == 0 and two[2] == 0
print("target (>= 1.6 x, p99 <= 50 ms, 0 errors): " + ("met" if ok else "NOT met"))
PY
