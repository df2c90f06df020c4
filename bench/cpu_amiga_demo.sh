#!/usr/bin/env bash
# CPU cost of the Amiga program driving a demo stage: left alone, the
# synthetic game runs its intro, table, credits and showroom and then plays
# one stage as a demo, for as long as its road and its step count allow.
#
#   bench/cpu_amiga_demo.sh [BUILD_DIR] [SECONDS]
#
# The window is found by the files the program opens, traced with strace
# (only openat, through a seccomp filter, so nothing else stops): the demo
# stage begins when the road shapes "pics/Road.Shp" are opened, and ends at
# the next file opened once the stage's own loads are done, which is the
# song of the table that follows. The measure starts 1 s after the road
# shapes, past the loads and the fade-in, and stops at that next file, or
# after SECONDS (default: the whole stage) if that comes first. The same
# figures as bench/cpu_idle.sh's are printed, and the length of the window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
limit=${2:-0}
program=$build/vkport-amiga
game="$build/sample/Game Amiga"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
[ -d "$game" ] || { echo "no $game: build first" >&2; exit 1; }
command -v strace > /dev/null || { echo "strace is needed to find the stage" >&2; exit 1; }

trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy DISPLAY= WAYLAND_DISPLAY= \
  strace -f -qq --seccomp-bpf -e trace=openat -o "$trace" "$program" --game-dir "$game" &
tracer=$!
pid=
for _ in $(seq 50); do
  pid=$(pgrep -P "$tracer" || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "the program did not start" >&2; exit 1; }
. bench/cpu_common.sh
opened() { grep -c '^[0-9]* *openat(.*Game Amiga' "$trace" || true; }

# Left alone the showroom times out some 100 s after the start.
for _ in $(seq 3000); do
  grep -q 'pics/Road\.Shp' "$trace" && break
  sleep 0.1
done
grep -q 'pics/Road\.Shp' "$trace" || { kill "$pid"; echo "no demo stage began" >&2; exit 1; }
sleep 1
loads=$(opened)
cpu_mark "$pid" before
while [ "$(opened)" -eq "$loads" ]; do
  [ "$limit" -gt 0 ] && [ $(($(date +%s%N) - cpu_before_ns)) -ge $((limit * 1000000000)) ] && break
  sleep 0.1
done
cpu_mark "$pid" after
kill "$pid"
wait "$tracer" || true
cpu_report "demo stage: "

