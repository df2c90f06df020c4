#!/usr/bin/env bash
# CPU cost of the program left alone: runs it headless for a fixed time and
# prints the processor time it used (user + system) as a share of the wall
# time, where 100% is one core.
#
#   bench/cpu_idle.sh [--stage] [BUILD_DIR] [SECONDS] [PROGRAM OPTIONS...]
#
# Without --stage it measures the intro. With --stage it waits for the demo
# game that the sample game plays when left alone (intro, table, credits
# and the showroom's time-out take about 105 seconds) and measures while
# the demo drives its stage, which lasts some 45 seconds: at most 30
# seconds then.
#
# Most of what remains is SDL's software renderer drawing the intro's own
# changes into the dummy window; "--scale 1" shows how much.
#
# It also prints how often the program's threads went to sleep and woke
# again (voluntary context switches a second, all threads together). An
# idle DOS program wakes once a tick (about 100 a second) and SDL's audio
# thread once a device buffer; on a virtual machine a wake-up costs far more
# when the host is otherwise quiet, so the share can differ several times
# over between a busy and a quiet machine while the wake-ups stay the same.
set -euo pipefail
cd "$(dirname "$0")/.."
skip=1
default_seconds=10
if [ "${1:-}" = "--stage" ]; then
  skip=110
  default_seconds=30
  shift
fi
build=${1:-build}
seconds=${2:-$default_seconds}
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
# clock ticks; the name in field 2 holds no blanks here. What comes before
# the part measured (start-up and loading, or everything before the demo's
# stage) is left out.
# Voluntary context switches of all the process's threads so far.
wakeups() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
sleep "${VK_BENCH_SKIP:-$skip}"
read -r -a before < "/proc/$pid/stat"
woke_before=$(wakeups)
start=$(date +%s%N)
sleep "$seconds"
read -r -a after < "/proc/$pid/stat"
woke_after=$(wakeups)
end=$(date +%s%N)
kill "$pid"
wait "$pid" || true

awk -v u="$((after[13] - before[13]))" -v s="$((after[14] - before[14]))" \
    -v hz="$hz" -v ns="$((end - start))" -v w="$((woke_after - woke_before))" 'BEGIN {
  cpu = (u + s) / hz; wall = ns / 1e9
  printf "user %.2f s, system %.2f s, wall %.2f s: %.2f%% of one core, %.0f wake-ups a second\n", u / hz, s / hz, wall, 100 * cpu / wall, w / wall
}'
