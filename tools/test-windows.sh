#!/usr/bin/env bash
# Runs every Windows test program under Wine (offscreen, a fresh Wine prefix for each), then
# starts dist/zerbalo-windows/zerbalo.exe under Wine on a demo prefix, presses
# "Batch-Aufträge speichern" and checks the set files and the queue it wrote.
# Needs tools/build-windows.sh first. Fails when any case fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
qt=${ZERBALO_QT_MINGW_CACHE:-$HOME/.cache/qt-mingw}/qt6-mingw

tools/setup-packages.sh wine wine64 xvfb xdotool

export WINEDEBUG=-all
winepath_of() { echo "Z:$(echo "$1" | tr / '\\')"; }
export WINEPATH="$(winepath_of "$qt/bin");$(winepath_of /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(winepath_of /usr/x86_64-w64-mingw32/lib)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
passed=0
for exe in build-win/tests/tst_*.exe; do
  name=$(basename "$exe" .exe)
  export WINEPREFIX="$work/prefix-$name"
  wineboot -i >/dev/null 2>&1
  # Wine hands no QT_* variable to Windows programs: the platform goes on the command line,
  # for the programs that make a window system at all.
  args=()
  grep -q QTEST_GUILESS_MAIN tests/*/"$name".cpp || args=(-platform offscreen)
  out="$work/$name.txt"
  timeout -s KILL 600 wine "$exe" "${args[@]}" -o "$(winepath_of "$out"),txt" >"$work/$name.log" 2>&1
  totals=$(grep '^Totals:' "$out" 2>/dev/null)
  echo "$name: ${totals:-no result (crashed or hung)}"
  if [ -z "$totals" ] || ! echo "$totals" | grep -q ' 0 failed'; then
    failed=$((failed + 1))
    grep -A4 '^FAIL' "$out" 2>/dev/null | head -40
  else
    passed=$((passed + 1))
  fi
  wineserver -k 2>/dev/null
done

# The packaged program on a demo prefix, in a real (virtual) X server.
export WINEPREFIX="$work/demo"
wineboot -i >/dev/null 2>&1
tools/make-demo.sh "$WINEPREFIX" >/dev/null
mkdir -p "$WINEPREFIX/drive_c/zerbalo"
cp -r dist/zerbalo-windows/. "$WINEPREFIX/drive_c/zerbalo/"
display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
LANG=de_DE.UTF-8 wine 'c:\zerbalo\zerbalo.exe' >"$work/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 1 60); do
  window=$(xdotool search --name '^Zerbalo$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 1
done
app_ok=1
batch="$WINEPREFIX/drive_c/topas/batch"
if [ -z "$window" ]; then
  echo "zerbalo.exe: no window appeared"
  app_ok=0
else
  sleep 2
  [ -n "${ZERBALO_SCREENSHOT:-}" ] && import -window root "$ZERBALO_SCREENSHOT" 2>/dev/null
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key --window "$window" alt+s
  for _ in $(seq 1 20); do [ -f "$batch/batch.que" ] && break; sleep 0.5; done
  sleep 1
  [ -n "${ZERBALO_SCREENSHOT:-}" ] && import -window root "${ZERBALO_SCREENSHOT%.png}-saved.png" 2>/dev/null
  # The demo's four models of today: four set files of 16 CR LF lines, queued in capitals.
  sets=$(ls "$batch"/*.set 2>/dev/null | wc -l)
  expected=$(printf 'c:\\topas\\batch\\%s.SET\r\n' lampe regal_eiche stuhl_a tisch1)
  if [ "$sets" -ne 4 ] || [ "$(cat "$batch/batch.que" 2>/dev/null)" != "$expected" ]; then
    echo "zerbalo.exe: expected 4 set files and their queue lines, found $sets set files and:"
    cat -A "$batch/batch.que" 2>/dev/null
    app_ok=0
  fi
  for f in "$batch"/*.set; do
    lines=$(grep -c $'\r$' "$f")
    if [ "$lines" -ne 16 ] || ! head -1 "$f" | grep -q $'^#CrystalGraphics Batch File\r$'; then
      echo "zerbalo.exe: $f is not a whole set file with CR LF lines"
      app_ok=0
    fi
  done
  [ "$app_ok" -eq 1 ] && echo "zerbalo.exe: the save run wrote $sets set files and the queue"
fi
kill "$app" "$xvfb" 2>/dev/null
wineserver -k 2>/dev/null
wait 2>/dev/null

# The package as a user gets it: the console twin prints in a console and gives the exit code,
# the program file carries its icon and version, the zip its read-me and licence texts, and the
# binaries are stripped.
pkg_ok=1
unset DISPLAY
version=$(sed -n 's/^project(Zerbalo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$(wine cmd /c 'c:\zerbalo\zerbalo.com --version' 2>/dev/null | tr -d '\r' | head -1)
if [ "$out" != "zerbalo (Zerbalo) $version" ]; then
  echo "zerbalo.com: --version printed '$out'"
  pkg_ok=0
fi
wine cmd /c 'c:\zerbalo\zerbalo.com speichern --tage nan & echo code %ERRORLEVEL%' >"$work/code.txt" 2>/dev/null
if ! tr -d '\r' <"$work/code.txt" | grep -qx 'code 2'; then
  echo "zerbalo.com: the exit code did not reach cmd.exe:"; cat "$work/code.txt"
  pkg_ok=0
fi
wineserver -k 2>/dev/null
for f in zerbalo.exe zerbalo.com; do
  if ! strings -el "dist/zerbalo-windows/$f" | grep -qx "$version"; then
    echo "$f: no version information"; pkg_ok=0
  fi
  # Explorer shows the description with its umlauts, not transliterated.
  if ! python3 -c 'import sys; sys.exit("Render-Aufträge für Topas".encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
       "dist/zerbalo-windows/$f"; then
    echo "$f: the description lacks its umlauts"; pkg_ok=0
  fi
  if x86_64-w64-mingw32-objdump -h "dist/zerbalo-windows/$f" | grep -q '\.debug_'; then
    echo "$f: not stripped"; pkg_ok=0
  fi
done
listing=$(unzip -l dist/zerbalo-windows.zip)
for f in zerbalo.com LIESMICH.txt LIZENZEN/Qt.txt LIZENZEN/LGPL-3.txt LIZENZEN/GCC-Laufzeit.txt LIZENZEN/MinGW-w64.txt \
         LIZENZEN/Zerbalo.txt translations/qtbase_de.qm; do
  echo "$listing" | grep -q "zerbalo-windows/$f\$" || { echo "zip: $f missing"; pkg_ok=0; }
done
[ "$pkg_ok" -eq 1 ] && echo "package: console twin, version information, read-me and licences in place"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$app_ok" -eq 1 ] && [ "$pkg_ok" -eq 1 ]
