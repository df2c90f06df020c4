#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a given time on its seed
# corpus and its own growing corpus, a few at once.
#
#   fuzz/run.sh [-t SECONDS] [-j JOBS] [-w WORK_DIR] [TARGET...]
#
#   -t  time per target, default 600
#   -j  targets run at once, default 4
#   -w  where corpora, findings and logs are kept, outside the tree; default
#       ${XDG_CACHE_HOME:-$HOME/.cache}/velkaromba-fuzz
#   TARGET  names without the fuzz_ prefix (exe, archive, ...); default all
#
# BUILD_DIR (default build-fuzz) is the build folder; one already configured
# with VK_FUZZ=ON (such as CI's sanitizer tree, which serves its tests too)
# is used as it is, any other is configured for the fuzz targets first. The
# exit status is 1 when any target found a crash, a hang of over a second, a
# leak or a sanitizer report; the input is then in WORK_DIR/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
jobs=4
work="${XDG_CACHE_HOME:-$HOME/.cache}/velkaromba-fuzz"
while getopts "t:j:w:" opt; do
    case "$opt" in
    t) seconds="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    w) work="$OPTARG" ;;
    *) sed -n '6,14p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build="${BUILD_DIR:-build-fuzz}"
root="$PWD"

if ! grep -qx 'VK_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVK_FUZZ=ON -DVK_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target fuzz -j"$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/fuzz_*.cpp; do
        n="${f#fuzz/fuzz_}"
        targets+=("${n%.cpp}")
    done
fi

mkdir -p "$work"
work="$(cd "$work" && pwd)"
rm -rf "$work/seeds"
for family in dos amiga; do
    "$build/tests/fixtures/vk-make-fuzz-seeds-$family" "$work/seeds"
done
mkdir -p "$work/findings" "$work/logs"
# The targets write their files into a temporary folder; the saves among
# them flush to the disk, which there costs milliseconds a run. A folder in
# memory keeps them fast where the system has one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    local t="$1"
    mkdir -p "$work/corpus/$t"
    # The targets' own output is closed; libFuzzer and the sanitizers
    # report on a copy of the error stream.
    "$root/$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
        -close_fd_mask=3 -print_final_stats=1 -dict="$root/fuzz/dict/$t.dict" \
        -artifact_prefix="$work/findings/$t-" "$work/corpus/$t" "$work/seeds/$t" \
        >"$work/logs/$t.log" 2>&1
}

pids=()
names=()
failed=0
wait_one() {
    local pid="${pids[0]}" name="${names[0]}"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
    if ! wait "$pid"; then
        failed=1
        echo "FAIL $name: see $work/logs/$name.log"
    fi
}
for t in "${targets[@]}"; do
    [ ${#pids[@]} -ge "$jobs" ] && wait_one
    run_one "$t" &
    pids+=("$!")
    names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

# One line per target: executions, coverage and features reached.
for t in "${targets[@]}"; do
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/logs/$t.log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$work/logs/$t.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    printf '%-16s execs %-10s %s\n' "$t" "${execs:-?}" "${last:-?}"
done
exit "$failed"
