#!/bin/sh
# Runs a program inside its own D-Bus session with a fresh, unlocked keyring in a
# temporary home, and ends the keyring daemon of that session afterwards.
# Usage: dbus-run-session -- with-keyring.sh <program> [args...]
set -u
home="$(mktemp -d)"
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || {
  echo "with-keyring: gnome-keyring-daemon did not start" >&2
  rm -rf "$home"
  exit 1
}
# The daemon forks; wait until it owns the secret service name, or the first call would
# have the bus start a second, locked daemon.
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then
    echo "with-keyring: the secret service did not appear" >&2
    rm -rf "$home"
    exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
  awk '/uint32/ {print $2}')"
[ -n "$pid" ] && kill "$pid" 2>/dev/null
rm -rf "$home"
exit $rc
