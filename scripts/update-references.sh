#!/usr/bin/env bash
# Rewrites the whole-game tests' reference pictures (tests/reference/) from
# the current source and draws a contact sheet of each program's moments
# into docs/, so that a person can look at every new reference before it
# is committed.
#
#   scripts/update-references.sh [BUILD_DIR]     (default: build)
#
# The build folder is configured (Release) when it does not exist yet.
# Ends with status 1 when a whole-game test failed on something else than
# its references; the references and sheets are written all the same.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
say() { printf '[update-references] %s\n' "$*"; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build "$build" -j"$jobs" --target test_stage test_cga_stage_game test_herc_stage_game test_amiga_flow

# program, test executable, the tests that play its games
runs=(
  "vkport test_stage WholeGame.*"
  "vkport-cga test_cga_stage_game WholeGame.*"
  "vkport-herc test_herc_stage_game WholeGame.*"
  "vkport-amiga test_amiga_flow EachCar/WholeGame.*"
)

rm -rf "$build/reference-sheets"
failed=()
for run in "${runs[@]}"; do
  read -r program test filter <<<"$run"
  say "$program: playing its games and writing its references"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy \
      "$build/tests/$test" --gtest_filter="$filter" --gtest_brief=1 --write-references; then
    failed+=("$program")
  fi
done

# One labelled picture of every moment in the order the games show them.
mkdir -p "$root/docs"
for run in "${runs[@]}"; do
  read -r program _ <<<"$run"
  list="$build/reference-sheets/$program.txt"
  [ -f "$list" ] || { say "$program: no list of moments, no sheet"; continue; }
  files=()
  while read -r moment; do files+=("$root/tests/reference/$program/$moment.png"); done <"$list"
  sheet="$root/docs/reference-$program.png"
  montage -font DejaVu-Sans -pointsize 13 -fill '#e0e0e0' -background '#303030' -label '%t' \
    "${files[@]}" -tile 4x -geometry +6+6 +dither -colors 256 "PNG8:$sheet"
  kb=$(cat "${files[@]}" | wc -c); kb=$(( (kb + 1023) / 1024 ))
  say "$program: ${#files[@]} moments, ${kb} KB of references, sheet $sheet"
done

if [ "${#failed[@]}" -gt 0 ]; then
  say "whole-game tests failed for: ${failed[*]} (see above); look at the sheets before committing"
  exit 1
fi
say "look at every sheet in docs/ before committing the references"
