#!/usr/bin/env bash
# The whole test suite: format check, the release build (what ships; the optimiser's
# warnings stop it first) with every test label, then the libFuzzer build with its short fuzz runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

jobs="$(nproc)"
# The presets built below are release and fuzz; the other two the README names must at
# least configure (a full build of each would double the run).
for preset in dev asan; do cmake --preset "$preset" >/dev/null; done
"$root/scripts/build.sh" release
# 3D and end-to-end tests need a real X server with GL (Mesa llvmpipe); Qt Quick
# tests without 3D pick the offscreen platform themselves.
# Two slots per core: end-to-end cases take one, every other case two (cmake/Orvanta.cmake).
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  ctest --test-dir build/release --output-on-failure -j "$((2 * jobs))" --timeout 600

"$root/scripts/build.sh" fuzz
ctest --test-dir build/fuzz --output-on-failure -L fuzz-smoke -j "$jobs"
echo "orvanta: all tests passed"
