#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the build folder's own prefix
# made first, and one Wine server kept for the whole run, so that no test
# program pays for starting one.
#
#   scripts/windows/test.sh [BUILD_DIR] [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
shift || true
prefix="$PWD/$build/wine-prefix"
scripts/windows/wine-run.sh "$prefix" cmd /c exit 0 >/dev/null 2>&1 || true
export WINEPREFIX="$prefix" WINEDEBUG=-all
# A server already running for the prefix is kept.
wineserver -p 2>/dev/null || true
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir "$build" --output-on-failure "$@"
