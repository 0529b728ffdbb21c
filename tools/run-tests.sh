#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-packages.sh
cmake -S . -B build-tests -DBUILD_TESTING=ON -DZERBALO_WERROR=ON >/dev/null
cmake --build build-tests -j"$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd build-tests && ctest --output-on-failure -j"$(nproc)"
