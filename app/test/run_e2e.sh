#!/bin/sh
# Runs an end-to-end test program with a temporary home, an unlocked keyring in the
# current D-Bus session and a private X server (other tests on a shared display would
# take the keyboard focus from its window).
# Usage: dbus-run-session -- run_e2e.sh <program> [args...]
set -u
home="$(mktemp -d)"
export HOME="$home" QT_QPA_PLATFORM=xcb ORVANTA_DEBUG=1
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
echo -n e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null || {
  echo "run_e2e: gnome-keyring-daemon did not start" >&2
  rm -rf "$home"
  exit 1
}
# The daemon forks; wait until it owns the secret service name.
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then
    echo "run_e2e: the secret service did not appear" >&2
    rm -rf "$home"
    exit 1
  fi
  sleep 0.05
done
xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
rc=$?
pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
  awk '/uint32/ {print $2}')"
[ -n "$pid" ] && kill "$pid" 2>/dev/null
rm -rf "$home"
exit $rc
