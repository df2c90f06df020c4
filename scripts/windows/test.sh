#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the build folder's own prefix
# made first, and one Wine server kept for the whole run, so that no test
# program pays for starting one. The tests run headless, whatever display
# the caller has; the few that need one make their own
# (scripts/windows/wine-x-session.sh).
#
#   scripts/windows/test.sh [BUILD_DIR] [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
shift || true
unset DISPLAY WAYLAND_DISPLAY
prefix="$PWD/$build/wine-prefix"
scripts/windows/wine-run.sh "$prefix" cmd /c exit 0 >/dev/null 2>&1 || true
export WINEPREFIX="$prefix" WINEDEBUG=-all
# The server that made the prefix lingers a few seconds after its last
# program; a persistent one asked for meanwhile finds it there and leaves
# at once. So it is ended first.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir "$build" --output-on-failure "$@"
