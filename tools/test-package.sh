#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine as a user would, tries the installed
# program (version, a status on a demo prefix, the window under Xvfb), validates its desktop
# entry and metadata, runs lintian (no errors allowed) and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-packages.sh dpkg-dev lintian appstream desktop-file-utils xvfb xauth
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZERBALO_WERROR=ON >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/zerbalo_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/zerbalo_*_amd64.deb)
echo "package: $deb"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
work=$(mktemp -d)
cleanup() {
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zerbalo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null

[ "$(command -v zerbalo)" = /usr/bin/zerbalo ]
zerbalo --version | head -1 | grep -qx "zerbalo (Zerbalo) [0-9.]*"
# The installed program keeps its settings per user, not in /usr/bin.
tools/make-demo.sh "$work/prefix" >/dev/null
export XDG_CONFIG_HOME="$work/config"
WINEPREFIX="$work/prefix" zerbalo status > "$work/status.txt" || true
grep -q "^Einstellungen: .*Zerbalo$" "$work/status.txt"
[ ! -e /usr/bin/BatchOrdner_Optionen.txt ]
# The window from the installed files, on a virtual display: still running after two seconds.
WINEPREFIX="$work/prefix" env -u QT_QPA_PLATFORM xvfb-run -a sh -c 'zerbalo & p=$!; sleep 2; kill -0 $p && kill $p'
# Without a display: said, exit code 3.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM zerbalo 2> "$work/nodisplay.txt"
code=$?
set -e
[ "$code" -eq 3 ] && grep -q "Keine Anzeige gefunden" "$work/nodisplay.txt"

desktop-file-validate /usr/share/applications/de.zerbalo.Zerbalo.desktop
appstreamcli validate --no-net /usr/share/metainfo/de.zerbalo.Zerbalo.metainfo.xml
[ -f /usr/share/icons/hicolor/scalable/apps/zerbalo.svg ] && [ -f /usr/share/man/de/man1/zerbalo.1.gz ] \
  && [ -f /usr/share/bash-completion/completions/zerbalo ]
# Both man pages render without a complaint from the formatter.
for page in /usr/share/man/man1/zerbalo.1.gz /usr/share/man/de/man1/zerbalo.1.gz; do
  warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "zerbalo"
done
# Completion offers the commands, and the options of a command.
completes() { bash -c "source /usr/share/bash-completion/completions/zerbalo; COMP_WORDS=($1); COMP_CWORD=\$(( \${#COMP_WORDS[@]} - 1 )); _zerbalo; printf '%s\n' \"\${COMPREPLY[@]}\""; }
completes "zerbalo sp" | grep -qx speichern
completes "zerbalo speichern --he" | grep -qx -- --heute
completes "zerbalo speichern --rech" | grep -qx -- --rechner
if lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt" | grep -q "^E:"; then
  cat "$work/lintian.txt"
  echo "lintian found errors" >&2
  exit 1
fi
echo "package installed, tried and removed: $(basename "$deb")"
