#!/bin/sh
# Runs a Windows program under Wine in the given prefix, which is made the
# first time (once, however many runs start together), with Wine's own
# messages off so that what the program prints is all a test reads.
#
#   scripts/windows/wine-run.sh <wine prefix> <program.exe> [arguments...]
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No prompt to install Wine's .NET and HTML engines, which nothing uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
