#!/usr/bin/env bash
# The zip as a player gets it: unpacked into a fresh folder and run in a
# fresh Wine prefix, every program's --check on the build's synthetic game
# folders and disk image, then vkport.exe played headless for a few
# seconds, which must still be running then and have printed nothing,
# all whatever display the caller has; last the launcher, on a virtual X
# server of its own, made to start the EGA game.
#
#   scripts/windows/zip-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/zip-launcher.sh
build=$(cd "${1:-build-windows}" && pwd)
zip="$PWD/dist/velkaromba-windows-x64.zip"
work=$(mktemp -d)
unset DISPLAY WAYLAND_DISPLAY
# Wine reads file names and arguments in the locale's character set.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "zip test: $*" >&2; exit 1; }

unzip -q "$zip" -d "$work/player"
cd "$work/player/velkaromba"
found=$(ls)
for f in vkport.exe vkport-cga.exe vkport-herc.exe vkport-amiga.exe Velkaromba.exe README-Windows.txt licences; do
  [ -e "$f" ] || fail "$f is not in the zip (it holds: $found)"
done
cp -r "$build/sample/Game" "$build/sample/Game CGA" "$build/sample/Game Amiga" "$build/sample/Velkaromba.adf" .
wineboot -i >/dev/null 2>&1 || true

check() {
  local out
  out=$(wine "$@" 2>&1 | tr -d '\r') || fail "$* failed: $out"
  echo "$out"
}
check vkport.exe --check | grep -q '^VKEGA.EXE ok' || fail "vkport.exe --check"
check vkport-cga.exe --game-dir "Game CGA" --check | grep -q '^VKCGA.EXE ok' || fail "vkport-cga.exe --check"
check vkport-herc.exe --game-dir "Game CGA" --check | grep -q '^VKCGA.EXE ok' || fail "vkport-herc.exe --check"
check vkport-amiga.exe --check | grep -q '^disk: Game Amiga$' || fail "vkport-amiga.exe --check (folder)"
check vkport-amiga.exe --game-dir Velkaromba.adf --check | grep -q 'Pckd files, 0 bad$' ||
  fail "vkport-amiga.exe --check (image)"

# Still playing after four seconds: timeout ends it (status 124).
status=0
SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy timeout 4 wine vkport.exe --scale 1 > play.out 2> play.err || status=$?
[ "$status" -eq 124 ] || fail "vkport.exe ended with status $status before its time: $(cat play.err)"
[ ! -s play.err ] || fail "vkport.exe printed: $(cat play.err)"
zip_test_launcher "$work/player/velkaromba" || fail "the launcher did not start the game"
echo "zip test: every program checks its game from the unpacked zip; vkport.exe plays headless; the launcher starts it"
