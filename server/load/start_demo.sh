# Sourced by the load scripts: starts "$binary" on "$data" and "$port" with the demo (its
# first start seeds it), waits until it is ready, confirms that the process it started
# is the one listening on the port, and signs in as the first demo account.
# Sets server_pid, base, ca, token and list (the authenticated study list); the caller's
# cleanup ends the server. $1 names the client in the sign-in. With $server_cpus set
# (a taskset list) the server runs on those cores only.

# The pids that hold a listening TCP socket on port $1 (none: empty).
listeners_of() {
  ss -Htlnp "sport = :$1" | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u
}

# Fails unless the one process listening on $port is $server_pid, so that a service left
# on the port by an earlier run is never measured in its place.
confirm_listener() {
  local owners
  owners="$(listeners_of "$port" | tr '\n' ' ')"
  if [ "${owners% }" != "$server_pid" ]; then
    echo "port $port is served by pid(s) '${owners% }', not by the started server $server_pid"
    exit 1
  fi
}

if [ -n "$(listeners_of "$port")" ]; then
  echo "port $port is already in use by pid(s) $(listeners_of "$port" | tr '\n' ' '): stop that first"
  exit 1
fi
# shellcheck disable=SC2086  # $server_options: further options, split at spaces
${server_cpus:+taskset -c "$server_cpus"} ${server_launcher:-} "$binary" ${server_options:-} --demo --data "$data" \
  --listen "127.0.0.1:$port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
  grep -q "demo account: phone 13800000002" "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 1
done
grep -q "listening on https://127.0.0.1:$port/" "$work/server.log" ||
  { echo "the started server does not report 127.0.0.1:$port"; cat "$work/server.log"; exit 1; }
confirm_listener
base="https://127.0.0.1:$port"
ca="$data/tls/ca.pem"
pwd_md5="$(printf '%s' demo1234 | md5sum | cut -d' ' -f1)"
token="$(curl -sS --max-time 30 --cacert "$ca" -H 'Content-Type: application/json' \
  -d "{\"Pwd\":\"$pwd_md5\",\"LoginMethod\":2,\"ClientId\":\"$1\",\"channel\":\"0\",\"softwareId\":\"Orvanta\",\"Phone\":\"13800000001\"}" \
  "$base/api/ARAuth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["pwd"])')"
list="$base/api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1"
