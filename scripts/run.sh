#!/usr/bin/env bash
# The main job: installs what is missing, builds the app and the demo study service,
# starts the service on loopback with its demo accounts and the app against it.
# Without a display the app runs under Xvfb and screenshots of its first screens are
# saved instead.
#   ORVANTA_PORT      service port (default 8443, the app's default; busy: a free one)
#   ORVANTA_DEMO_DIR  service data directory (default ~/.local/share/orvanta-demo-server)
#   ORVANTA_JOBS      parallel compile jobs (default 4)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/app"
"$root/scripts/install-deps.sh"

launchers=()
if command -v ccache >/dev/null 2>&1; then
  launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_BENCH=OFF \
  "${launchers[@]}" >/dev/null
cmake --build "$build" --parallel "${ORVANTA_JOBS:-4}" --target orvanta orvanta-server

data="${ORVANTA_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orvanta-demo-server}"
mkdir -p "$data"
log="$build/orvanta-server.log"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

# Starts the service on 127.0.0.1:$1 and waits until it listens (demo data is made on
# the first start only). Returns 1 when it ended instead.
start_server() {
  "$build/server/orvanta-server" --demo --data "$data" --listen "127.0.0.1:$1" >"$log" 2>&1 &
  server_pid=$!
  echo "orvanta: starting the demo study service (data in $data)"
  while ! grep -q '^orvanta-server listening on ' "$log"; do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      wait "$server_pid" 2>/dev/null || true
      server_pid=""
      return 1
    fi
    sleep 0.2
  done
}
port="${ORVANTA_PORT:-8443}"
if ! start_server "$port"; then
  echo "orvanta: the service could not listen on port $port:" >&2
  sed 's/^/  /' "$log" >&2
  echo "orvanta: trying a free port" >&2
  start_server 0 || { sed 's/^/  /' "$log" >&2; exit 1; }
fi
url="$(sed -n 's/^orvanta-server listening on //p' "$log")"
ca="$(sed -n 's/^CA certificate: //p' "$log")"
echo "orvanta: service at $url (CA certificate $ca)"
grep '^demo account:' "$log" | sed 's/^/orvanta: /'

app=("$build/app/orvanta" --host "$url" --ca-file "$ca")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "orvanta: starting the app; close its window to stop"
  "${app[@]}"
  exit $?
fi

# No display: the first screens under a virtual one, as on a first start: a fresh home
# for the app with a private, unlocked keyring (scripts/with-keyring.sh), so neither the
# user's settings nor their keyring are touched.
shots="$build/screenshots"
rm -rf "$shots"
echo "orvanta: no display found: running the app under Xvfb for 20 s and saving" \
  "screenshots of its first screens to $shots"
dbus-run-session -- "$root/scripts/with-keyring.sh" \
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "${app[@]}" \
  --screenshot-dir "$shots" --quit-after 20 2>&1 |
  grep -v -e 'XDG_RUNTIME_DIR' -e 'Failed to set fd limit' || true
echo "orvanta: screenshots:"
ls -1 "$shots" | sed "s|^|  $shots/|"
