#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-packages.sh
# One build tree with the demo's (tools/run-demo.sh).
cmake -S . -B build -DBUILD_TESTING=ON -DZERBALO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd build && ctest --output-on-failure -j"$(nproc)"
