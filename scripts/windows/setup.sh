#!/usr/bin/env bash
# The Windows programs from a fresh clone: the cross compilers, Wine and
# the libraries cross-built from Debian's sources (install-deps.sh here,
# as root), then build-windows/ configured through the MinGW-w64 toolchain
# file and built. scripts/setup.sh --windows runs this.
#
#   scripts/windows/setup.sh [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/windows/install-deps.sh
else
  sudo bash scripts/windows/install-deps.sh
fi
BUILD_DIR=${BUILD_DIR:-build-windows}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DVK_BENCH=OFF "$@"
cmake --build "$BUILD_DIR" -j"${VK_JOBS:-$(nproc)}"
