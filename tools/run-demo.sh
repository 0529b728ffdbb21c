#!/usr/bin/env bash
# Builds the program and starts it on a fresh demo prefix (demo/prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-packages.sh
# The same build tree as the tests' (tools/run-tests.sh), configured alike: whichever command
# runs second builds only what the first did not.
cmake -S . -B build -DBUILD_TESTING=ON -DZERBALO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target zerbalo
rm -rf demo
tools/make-demo.sh "$PWD/demo/prefix"
export WINEPREFIX="$PWD/demo/prefix"
# A German-language program: show German dates unless the user chose a locale.
case "${LC_ALL:-${LANG:-C}}" in C|C.*|POSIX) export LANG=de_DE.UTF-8 ;; esac
# The program keeps its settings files beside itself: install it as c:\zerbalo\ of the demo.
mkdir -p demo/prefix/drive_c/zerbalo
cp build/src/zerbalo demo/prefix/drive_c/zerbalo/
exec demo/prefix/drive_c/zerbalo/zerbalo
