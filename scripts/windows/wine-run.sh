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
# No debugger for a crash, either: the program ends at once with Wine's
# one-line report. The debugger can hang for good on a crash that meets
# the program's exit, as one in xinput's own thread did while a test
# program that had passed was ending.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Wine reads file names and arguments in the locale's character set, which
# is ASCII where no LANG is set: names outside ASCII would not survive.
export LC_ALL=C.UTF-8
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

# The program writes into files, passed on once it has ended: a program
# that starts the prefix's Wine session hands its output to the session's
# processes (the server, the desktop, the services), which keep it open
# for as long as the session lasts, and whoever reads it would wait for
# them. Output and errors that go to one place go into one file, in order.
out=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
pass_on() {
  cat "$out/out"
  [ ! -f "$out/err" ] || cat "$out/err" >&2
  rm -rf "$out"
}
trap 'pass_on; exit 129' HUP
trap 'pass_on; exit 130' INT
trap 'pass_on; exit 143' TERM
status=0
if [ /proc/self/fd/1 -ef /proc/self/fd/2 ]; then
  wine "$@" > "$out/out" 2>&1 || status=$?
else
  wine "$@" > "$out/out" 2> "$out/err" || status=$?
fi
trap - HUP INT TERM
pass_on
exit "$status"
