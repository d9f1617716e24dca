#!/bin/sh
# Runs an end-to-end test program on a private X server (other tests on a shared display
# would take the keyboard focus from its window), with the debug log on so the tests can
# check what it never contains. Started by scripts/with-keyring.sh.
# Usage: dbus-run-session -- with-keyring.sh run_e2e.sh <program> [args...]
export QT_QPA_PLATFORM=xcb ORVANTA_DEBUG=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
