#!/usr/bin/env bash
# One command from a fresh clone to a built tree: dependencies, configure,
# build. With --windows first, the Windows programs instead, cross-built
# into build-windows/ (scripts/windows/setup.sh).
#
#   scripts/setup.sh [--windows] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windows" ]; then
  shift
  exec bash scripts/windows/setup.sh "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
else
  sudo bash scripts/install-deps.sh
fi
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"
