#!/usr/bin/env bash
# Cross-compiles Zerbalo and its tests for 64-bit Windows with MinGW-w64 and assembles
# dist/zerbalo-windows/ (a folder to copy to a Windows machine and start) and
# dist/zerbalo-windows.zip.
#
# Qt for Windows comes from ../shared/windows/ when it is there (unpacked once into
# ~/.cache/qt-mingw); otherwise it is built from Debian's qt6-base source (about 45 minutes, once
# per machine) with tools/build-qt-mingw.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/setup-packages.sh g++-mingw-w64-x86-64-posix ninja-build wine wine64 zip

cache=${ZERBALO_QT_MINGW_CACHE:-$HOME/.cache/qt-mingw}
qt=$cache/qt6-mingw
shared=$root/../shared/windows
if [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  mkdir -p "$cache"
  if [ -f "$shared/qt6.4.2-mingw-w64-x86_64.tar.gz" ]; then
    echo "Unpacking Qt for Windows into $cache"
    tar xzf "$shared/qt6.4.2-mingw-w64-x86_64.tar.gz" -C "$cache"
  else
    echo "Building Qt for Windows from Debian's qt6-base source (about 45 minutes)"
    bash "$root/tools/build-qt-mingw.sh" "$cache"
  fi
fi

cmake -G Ninja -S . -B build-win -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DZERBALO_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" >/dev/null
cmake --build build-win

# The package: the program, the Qt and MinGW runtime, the plugins it loads, Qt's German texts.
dist=$root/dist/zerbalo-windows
rm -rf "$dist" "$root/dist/zerbalo-windows.zip"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/translations"
cp build-win/src/zerbalo.exe build-win/src/zerbalo.com "$dist/"
cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$dist/"
cp /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll \
   /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll \
   /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dist/"
cp "$qt"/plugins/platforms/qwindows.dll "$qt"/plugins/platforms/qoffscreen.dll "$dist/platforms/"
cp "$qt"/plugins/styles/qwindowsvistastyle.dll "$dist/styles/"
cp /usr/share/qt6/translations/qtbase_de.qm "$dist/translations/"
# The tests find Qt's German texts beside themselves, as the program does.
mkdir -p build-win/tests/translations
cp /usr/share/qt6/translations/qtbase_de.qm build-win/tests/translations/
# Stripped: the debugging symbols are no use to a user and triple the download.
x86_64-w64-mingw32-strip --strip-unneeded "$dist"/*.exe "$dist"/*.com "$dist"/*.dll "$dist"/*/*.dll
# A German read-me and the licence texts, with Windows line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
version=$(sed -n 's/^project(Zerbalo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sed "s/@PROJECT_VERSION@/$version/" packaging/LIESMICH.txt > "$root/build-win/LIESMICH.txt"
crlf "$root/build-win/LIESMICH.txt" "$dist/LIESMICH.txt"
mkdir -p "$dist/LIZENZEN"
crlf debian/copyright "$dist/LIZENZEN/Zerbalo.txt"
crlf /usr/share/common-licenses/LGPL-3 "$dist/LIZENZEN/LGPL-3.txt"
crlf /usr/share/common-licenses/GPL-3 "$dist/LIZENZEN/GPL-3.txt"
sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/requirements of the license of GCC\./p' \
    /usr/share/doc/gcc-mingw-w64-base/copyright > "$root/build-win/gcc-runtime.txt"
crlf "$root/build-win/gcc-runtime.txt" "$dist/LIZENZEN/GCC-Laufzeit.txt"
crlf /usr/share/doc/mingw-w64-common/copyright "$dist/LIZENZEN/MinGW-w64.txt"
# Qt's copyright and where its corresponding source is, as the LGPL asks.
crlf packaging/windows/Qt.txt "$dist/LIZENZEN/Qt.txt"
(cd "$root/dist" && zip -qr zerbalo-windows.zip zerbalo-windows)
echo "built $dist and dist/zerbalo-windows.zip"
