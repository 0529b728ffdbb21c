#!/usr/bin/env bash
# Builds the Debian source package and its binary package with dpkg-buildpackage from a clean
# export of the committed tree (as a Debian-style repository would), and lets lintian judge
# both: no error and no warning allowed. Leaves them in build-debian/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-packages.sh dpkg-dev debhelper lintian
version=$(sed -n 's/^project(Zerbalo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$PWD/build-debian
rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="zerbalo-$version/" HEAD | tar x -C "$out"
(cd "$out/zerbalo-$version" && dpkg-buildpackage -us -uc -j"$(nproc)" >"$out/build.log" 2>&1) ||
  { tail -40 "$out/build.log"; exit 1; }
changes=$(ls "$out"/zerbalo_"$version"_*.changes)
echo "built: $(cd "$out" && ls zerbalo_"$version"*.dsc zerbalo_"$version"*.deb)"
lintian --fail-on error,warning --info "$changes"
echo "lintian: no errors, no warnings"
