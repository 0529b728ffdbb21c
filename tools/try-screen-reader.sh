#!/usr/bin/env bash
# Starts the program on a fresh demo under Xvfb and openbox with Qt's accessibility on, and
# prints its AT-SPI tree as a screen reader reads it (tools/atspi-tree.py). Not part of the test
# run; needs xvfb, openbox, xdotool, dbus-x11, at-spi2-core and python3-pyatspi.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/src/zerbalo}")
work=$(mktemp -d)
tools/make-demo.sh "$work/prefix" >/dev/null
mkdir -p "$work/prefix/drive_c/zerbalo"
cp "$program" "$work/prefix/drive_c/zerbalo/"
export DISPLAY=:77
Xvfb :77 -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
eval "$(dbus-launch --sh-syntax)"
openbox >/dev/null 2>&1 & wm=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 WINEPREFIX="$work/prefix" LANG=de_DE.UTF-8
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus=$!
sleep 1
"$work/prefix/drive_c/zerbalo/zerbalo" >/dev/null 2>&1 & app=$!
sleep 3
timeout 60 /usr/bin/python3 tools/atspi-tree.py || true
kill "$app" "$bus" "$wm" "$xvfb" "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
rm -rf "$work"
