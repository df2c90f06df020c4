#!/usr/bin/env bash
# Writes dist/velkaromba-windows-x64.zip from a Windows build: the four
# game programs and the launcher (each carries every library it links, so
# no DLL goes beside them), the read-me for Windows players and the licence texts of
# what is linked in.
#
#   scripts/windows/zip.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/zip-launcher.sh
build=${1:-build-windows}
prefix=${VK_WINDOWS_PREFIX:-/usr/local/x86_64-w64-mingw32}
out="$PWD/dist/velkaromba-windows-x64.zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top="$stage/velkaromba"
mkdir -p "$top/licences"
for p in vkport vkport-cga vkport-herc vkport-amiga; do
  x86_64-w64-mingw32-strip -o "$top/$p.exe" "$build/$p.exe"
done
# The read-me and licences in Windows line ends, for Notepad.
crlf() { sed 's/$/\r/' "$1" > "$2"; }
crlf scripts/windows/zip/README-Windows.txt "$top/README-Windows.txt"
crlf "$prefix/share/licenses/SDL3/LICENSE.txt" "$top/licences/SDL3.txt"
crlf /usr/share/doc/mingw-w64-common/copyright "$top/licences/MinGW-w64 runtime.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$top/licences/GCC runtime.txt"
zip_add_launcher "$build" "$top" "$prefix"
mkdir -p dist
rm -f "$out"
(cd "$stage" && zip -q -r -X "$out" velkaromba)
echo "$out: $(stat -c %s "$out") bytes"
unzip -l "$out"
