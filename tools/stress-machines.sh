#!/usr/bin/env bash
# The render machines' stress table at full size: three machines with a stand-in for Topas each
# (rewriting its queue in place, and in a second row renaming a copy over it), four command-line
# writers and the window spreading over all three, 10 000 jobs a row. CI runs the same table
# small as part of tst_stress.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DBUILD_TESTING=ON -DZERBALO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target tst_stress zerbalo
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ZERBALO_STRESS_MODELS=${ZERBALO_STRESS_MODELS:-2000} build/tests/tst_stress renderMachinesTakeEveryJobOnce
