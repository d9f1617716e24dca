#!/usr/bin/env bash
# The main job: build, then run the parts of the system that exist.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/build.sh" dev
bin="$root/build/dev"
echo "orvanta: core tests"
ctest --test-dir "$bin" -L unit --output-on-failure
