#!/usr/bin/env bash
# CPU cost of the program left alone: runs it headless for a fixed time and
# prints the processor time it used (user + system) as a share of the wall
# time, where 100% is one core.
#
#   bench/cpu_idle.sh [--amiga] [--stage] [BUILD_DIR] [SECONDS] [PROGRAM OPTIONS...]
#
# --amiga measures vkport-amiga on its sample ("Game Amiga") in place of
# vkport; bench/cpu_amiga_demo.sh measures its demo stage.
# Without --stage it measures the intro. With --stage it waits for the demo
# game that the sample game plays when left alone (intro, table, credits
# and the showroom's time-out take about 105 seconds) and measures while
# the demo drives its stage, which lasts some 45 seconds: at most 30
# seconds then.
#
# Most of what remains is waking up (below), the Amiga program's composing
# of its display once a tick, and scaling the intro's own changes into the
# dummy window's surface; "--scale 1" shows how much the scaling takes.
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
amiga=0
if [ "${1:-}" = "--amiga" ]; then
  VK_BENCH_PROGRAM=vkport-amiga
  VK_BENCH_GAME="Game Amiga"
  amiga=1
  shift
fi
if [ "${1:-}" = "--stage" ]; then
  [ "$amiga" = 0 ] || { echo "--stage times the DOS sample; bench/cpu_amiga_demo.sh finds the Amiga one's stage" >&2; exit 2; }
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

. bench/cpu_common.sh
SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy DISPLAY= WAYLAND_DISPLAY= \
  "$program" --game-dir "$game" "$@" &
pid=$!
# What comes before the part measured (start-up and loading, or everything
# before the demo's stage) is left out.
sleep "${VK_BENCH_SKIP:-$skip}"
cpu_mark "$pid" before
sleep "$seconds"
cpu_mark "$pid" after
kill "$pid"
wait "$pid" || true
cpu_report ""
