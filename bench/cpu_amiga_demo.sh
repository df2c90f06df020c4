#!/usr/bin/env bash
# CPU cost of the Amiga program driving a demo stage: left alone, the
# synthetic game runs its intro, table, credits and showroom (about 95
# seconds) and then a demo stage of 550 steps (about 46 seconds), of which
# SECONDS are measured from the 100th second on, as bench/cpu_idle.sh does.
#
#   bench/cpu_amiga_demo.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
seconds=${2:-20}
VK_BENCH_PROGRAM=vkport-amiga VK_BENCH_GAME="Game Amiga" VK_BENCH_SKIP=100 \
  exec "$(dirname "$0")/cpu_idle.sh" "${1:-build}" "$seconds"
