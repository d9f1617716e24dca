# Sourced by the load scripts: starts "$binary" on "$data" and "$port" with the demo (its
# first start seeds it), waits until it is ready, and signs in as the first demo account.
# Sets server_pid, base, ca, token and list (the authenticated study list); the caller's
# cleanup ends the server. $1 names the client in the sign-in.
"$binary" --demo --data "$data" --listen "127.0.0.1:$port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
  grep -q "demo account: phone 13800000002" "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 1
done
base="https://127.0.0.1:$port"
ca="$data/tls/ca.pem"
pwd_md5="$(printf '%s' demo1234 | md5sum | cut -d' ' -f1)"
token="$(curl -sS --max-time 30 --cacert "$ca" -H 'Content-Type: application/json' \
  -d "{\"Pwd\":\"$pwd_md5\",\"LoginMethod\":2,\"ClientId\":\"$1\",\"channel\":\"0\",\"softwareId\":\"Orvanta\",\"Phone\":\"13800000001\"}" \
  "$base/api/ARAuth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["pwd"])')"
list="$base/api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1"
