#!/usr/bin/env bash
# build.sh [PRESET] [TARGET...]: installs missing packages, configures and builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-dev}"
shift || true
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
