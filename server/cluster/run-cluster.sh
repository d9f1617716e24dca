#!/usr/bin/env bash
# Several orvanta-server nodes on one PostgreSQL database behind haproxy, all on
# loopback: a PostgreSQL cluster in a temporary directory (run as the postgres user when
# this runs as root), NODES nodes sharing one data directory (model files, covers, the
# certificate and the code key), and haproxy passing TLS through to the nodes, checking
# each by GET /api/health. Everything started is stopped by its pid at the end.
#
# Usage: server/cluster/run-cluster.sh [BINARY] [NODES] [-- COMMAND ...]
#   Without a command the cluster runs for ORVANTA_CLUSTER_SECONDS (default 300) or until
#   interrupted. With one, COMMAND runs with CLUSTER_URL (haproxy's base URL), CLUSTER_CA,
#   CLUSTER_DATABASE, CLUSTER_HAPROXY_LOG, CLUSTER_NODE_PIDS and CLUSTER_NODE_URLS in its
#   environment, and CLUSTER_FIRST_URL (the same haproxy passing everything to node 1
#   only, for comparisons within one run), then everything stops.
#   ORVANTA_CLUSTER_NODE_CPUS (e.g. "9,10 11,12") pins node i to the i-th core list;
#   ORVANTA_CLUSTER_PG_CPUS and ORVANTA_CLUSTER_LB_CPUS pin PostgreSQL and haproxy;
#   ORVANTA_CLUSTER_NODE_OPTIONS are further options of every node (e.g. "--threads 8").
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
binary="${1:-$repo/build/dev/server/orvanta-server}"
nodes="${2:-2}"
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift
base_port="${ORVANTA_CLUSTER_PORT:-18700}"
lb_port=$base_port
pg_port=$((base_port + 1))
read -r -a node_cpus <<< "${ORVANTA_CLUSTER_NODE_CPUS:-}"
work="$(mktemp -d /tmp/orvanta-cluster.XXXXXX)"
pg_pid=""
lb_pid=""
node_pids=()

for tool in haproxy curl ss; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install haproxy curl iproute2)"; exit 1; }
done
pg_bin=""
for v in 17 16 15; do [ -x "/usr/lib/postgresql/$v/bin/initdb" ] && { pg_bin="/usr/lib/postgresql/$v/bin"; break; }; done
[ -n "$pg_bin" ] || { echo "PostgreSQL is not installed (apt-get install postgresql)"; exit 1; }
[ -x "$binary" ] || { echo "no such binary: $binary"; exit 1; }

cleanup() {
  [ -n "$lb_pid" ] && kill "$lb_pid" 2>/dev/null || true
  for pid in "${node_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${node_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "$pg_pid" ] && kill -INT "$pg_pid" 2>/dev/null || true  # fast shutdown
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Commands of the cluster's own user: postgres refuses to run as root.
as_pg=()
if [ "$(id -u)" = 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "running as root, but there is no postgres user"; exit 1; }
  chown postgres "$work"
  as_pg=(setpriv --reuid postgres --regid postgres --clear-groups)
fi

first_port=$((base_port + 2 + nodes))
for port in "$lb_port" "$pg_port" $(seq $((base_port + 2)) $((base_port + 1 + nodes))) "$first_port"; do
  [ -z "$(ss -Htln "sport = :$port")" ] || { echo "port $port is already in use"; exit 1; }
done

echo "== PostgreSQL on 127.0.0.1:$pg_port ($work/pg)"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -U orvanta -A trust -E UTF8 --no-locale \
  > "$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; exit 1; }
${ORVANTA_CLUSTER_PG_CPUS:+taskset -c "$ORVANTA_CLUSTER_PG_CPUS"} "${as_pg[@]}" "$pg_bin/postgres" -D "$work/pg" -p "$pg_port" -k "$work" \
  -c listen_addresses=127.0.0.1 > "$work/pg.log" 2>&1 &
pg_pid=$!
for _ in $(seq 1 100); do
  "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && break
  kill -0 "$pg_pid" 2>/dev/null || { cat "$work/pg.log"; exit 1; }
  sleep 0.1
done
"$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U orvanta orvanta
database="postgresql://orvanta@127.0.0.1:$pg_port/orvanta"

# One after another, so that the first node makes the certificate, the key and the demo
# that the others then find.
mkdir -p "$work/data"
node_urls=()
for i in $(seq 1 "$nodes"); do
  port=$((base_port + 1 + i))
  cpus="${node_cpus[$((i - 1))]:-}"
  echo "== node $i on 127.0.0.1:$port${cpus:+ (cores $cpus)}"
  # shellcheck disable=SC2086  # the options split at spaces
  ${cpus:+taskset -c "$cpus"} "$binary" ${ORVANTA_CLUSTER_NODE_OPTIONS:-} --database "$database" --data "$work/data" --demo \
    --demo-small --listen "127.0.0.1:$port" > "$work/node$i.log" 2>&1 &
  node_pids+=($!)
  for _ in $(seq 1 600); do
    grep -q "demo account: phone 13800000002" "$work/node$i.log" && break
    kill -0 "${node_pids[-1]}" 2>/dev/null || { cat "$work/node$i.log"; exit 1; }
    sleep 0.2
  done
  node_urls+=("https://127.0.0.1:$port/")
done
ca="$work/data/tls/ca.pem"

{
  echo "global"
  echo "  maxconn 4096"
  echo "defaults"
  echo "  mode tcp"
  echo "  timeout connect 5s"
  echo "  retries 2"
  echo "  option redispatch 1"  # a refused connection goes to another node at once
  echo "  timeout client 60s"
  echo "  timeout server 60s"
  echo "frontend nodes_in"
  echo "  bind 127.0.0.1:$lb_port"
  echo "  default_backend nodes"
  echo "backend nodes"
  echo "  balance roundrobin"
  echo "  option httpchk GET /api/health"
  echo "  http-check expect status 200"
  for i in $(seq 1 "$nodes"); do
    echo "  server node$i 127.0.0.1:$((base_port + 1 + i)) check check-ssl verify required ca-file $ca inter 500 fall 2 rise 2"
  done
  echo "frontend first_in"
  echo "  bind 127.0.0.1:$first_port"
  echo "  default_backend first"
  echo "backend first"
  echo "  option httpchk GET /api/health"
  echo "  http-check expect status 200"
  echo "  server node1 127.0.0.1:$((base_port + 2)) check check-ssl verify required ca-file $ca inter 500 fall 2 rise 2"
} > "$work/haproxy.cfg"
${ORVANTA_CLUSTER_LB_CPUS:+taskset -c "$ORVANTA_CLUSTER_LB_CPUS"} haproxy -db -f "$work/haproxy.cfg" > "$work/haproxy.log" 2>&1 &
lb_pid=$!
for _ in $(seq 1 50); do
  [ -n "$(ss -Htln "sport = :$lb_port")" ] && break
  sleep 0.1
done
curl -sS --max-time 10 --cacert "$ca" "https://127.0.0.1:$lb_port/api/health" > /dev/null ||
  { echo "haproxy does not reach the nodes"; cat "$work/haproxy.log"; exit 1; }

export CLUSTER_URL="https://127.0.0.1:$lb_port/"
export CLUSTER_FIRST_URL="https://127.0.0.1:$first_port/"
export CLUSTER_CA="$ca"
export CLUSTER_DATABASE="$database"
export CLUSTER_HAPROXY_LOG="$work/haproxy.log"
export CLUSTER_NODE_PIDS="${node_pids[*]}"
export CLUSTER_NODE_URLS="${node_urls[*]}"
echo "== cluster ready: $CLUSTER_URL (CA $CLUSTER_CA), nodes ${node_urls[*]} (pids ${node_pids[*]})"
if [ $# -gt 0 ]; then
  "$@"
else
  sleep "${ORVANTA_CLUSTER_SECONDS:-300}"
fi
