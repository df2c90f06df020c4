#!/usr/bin/env bash
# CPU cost of the program left alone on its intro: runs it headless for a
# fixed time and prints the processor time it used (user + system) as a share
# of the wall time, where 100% is one core.
#
#   bench/cpu_idle.sh [BUILD_DIR] [SECONDS] [PROGRAM OPTIONS...]
#
# Most of what remains is SDL's software renderer drawing the intro's own
# changes into the dummy window; "--scale 1" shows how much.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
# Another program, its sample and the start-up left out come from the
# environment: VK_BENCH_PROGRAM, VK_BENCH_GAME and VK_BENCH_SKIP (seconds).
program=$build/${VK_BENCH_PROGRAM:-vkport}
game=$build/sample/${VK_BENCH_GAME:-Game}
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
[ -d "$game" ] || { echo "no $game: build first" >&2; exit 1; }

hz=$(getconf CLK_TCK)
SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy DISPLAY= WAYLAND_DISPLAY= \
  "$program" --game-dir "$game" "$@" &
pid=$!
# Fields 14 and 15 of the process's stat line are its user and system time in
# clock ticks; the name in field 2 holds no blanks here. The first second,
# start-up and loading, is left out.
sleep "${VK_BENCH_SKIP:-1}"
read -r -a before < "/proc/$pid/stat"
start=$(date +%s%N)
sleep "$seconds"
read -r -a after < "/proc/$pid/stat"
end=$(date +%s%N)
kill "$pid"
wait "$pid" || true

awk -v u="$((after[13] - before[13]))" -v s="$((after[14] - before[14]))" \
    -v hz="$hz" -v ns="$((end - start))" 'BEGIN {
  cpu = (u + s) / hz; wall = ns / 1e9
  printf "user %.2f s, system %.2f s, wall %.2f s: %.2f%% of one core\n", u / hz, s / hz, wall, 100 * cpu / wall
}'
