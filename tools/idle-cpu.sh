#!/usr/bin/env bash
# The CPU time an open, idle window costs: a prefix with N models and N set files (made once
# and kept), the window started on it offscreen, given 15 s to settle, then its user and system
# time read from /proc/PID/stat before and after SECONDS.
#   tools/idle-cpu.sh PROGRAM PREFIX [N] [SECONDS]       (defaults: 100000 set files, 60 s)
# Two programs compared: run it for each, one after the other, on the same prefix.
set -euo pipefail
program=${1:?usage: idle-cpu.sh PROGRAM PREFIX [N] [SECONDS]}
prefix=${2:?usage: idle-cpu.sh PROGRAM PREFIX [N] [SECONDS]}
n=${3:-100000}
seconds=${4:-60}
topas="$prefix/drive_c/topas"
if [ ! -e "$prefix/.idle-fixture-$n" ]; then
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/prog" "$topas/models" "$topas/pictures" "$topas/batch"
  ln -sfn ../drive_c "$prefix/dosdevices/c:"
  python3 - "$topas" "$n" <<'PY'
import os, sys
topas, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    for folder, ext in (("models", "mdl"), ("batch", "set")):
        with open(f"{topas}/{folder}/model_{i}.{ext}", "w") as f:
            f.write("x" * 64)
PY
  printf 'c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n' \
    > "$prefix/drive_c/prog/BatchOrdner_Optionen.txt"
  touch "$prefix/.idle-fixture-$n"
fi
# The program finds its settings beside itself, as the package has it.
cp "$program" "$prefix/drive_c/prog/zerbalo"
rm -f "$topas/batch/batch.que.lock"
home=$(mktemp -d)
WINEPREFIX="$prefix" HOME="$home" QT_QPA_PLATFORM=offscreen "$prefix/drive_c/prog/zerbalo" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$home"' EXIT
sleep 15
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "$program: $(awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }') s CPU in ${seconds} s idle"
