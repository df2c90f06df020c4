#!/usr/bin/env bash
# Installs everything the project builds and tests with, on a fresh Debian
# machine, as root. Safe to run again: each step is skipped when done. It
# leaves no apt source behind: the next release's source entry that SDL3 is
# fetched through lives in a temporary folder, removed however the script
# ends.
#
#   scripts/install-deps.sh [--check]
#
#   --check  install and build nothing: report the missing Debian packages,
#            then fetch the SDL3 source package as a build would and check
#            its version, even when SDL3 is installed already
set -euo pipefail

say() { printf '[install-deps] %s\n' "$*"; }
die() { printf 'install-deps: %s\n' "$*" >&2; exit 1; }

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) die "unknown option '$1' (the only one is --check)" ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  die "run as root"
fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/sdl3-source.sh"
. "$here/debian-packages.sh"

# Earlier versions of this script left their source entry in apt's own
# folder, which every apt-get update then fetched; take it away, with the
# package lists it brought.
stale=(/etc/apt/sources.list.d/velkaromba-*-src.sources)
if [ -e "${stale[0]}" ] && [ "$check" -eq 1 ]; then
  say "an earlier run left a source entry, which a run without --check removes: ${stale[*]}"
elif [ -e "${stale[0]}" ]; then
  say "removing the source entry an earlier run left: ${stale[*]}"
  rm -f "${stale[@]}"
  apt-get update -q
fi

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libwxgtk3.2-dev libgtk-3-dev
  xvfb xauth xdotool x11-utils imagemagick unadf fonts-dejavu-core libpng-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
  libxi-dev libxss-dev libxkbcommon-dev libxtst-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
  libgl-dev libegl-dev
)

debian_packages_ensure "$check" "${PACKAGES[@]}"

# SDL3 is not packaged for this release; build it from the next release's
# own source package unless a new enough SDL3 is already there.
sdl3_version() { pkg-config --modversion sdl3 2>/dev/null || true; }
have=$(sdl3_version)
if [ -n "$have" ] && sdl3_new_enough "$have"; then
  say "SDL3 $have already installed"
  [ "$check" -eq 1 ] || exit 0
elif [ -n "$have" ]; then
  say "SDL3 $have is older than $SDL3_MIN: building $SDL3_MIN"
fi

. "$here/debian-source.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
debian_source_open "$WORK"

cd "$WORK"
sdl3_source_fetch
if [ "$check" -eq 1 ]; then
  say "SDL3 $SDL3_GOT would be built from $SDL3_TAR"
  exit 0
fi
srcdir=$(debian_source_unpack libsdl3)

say "building SDL3 in $srcdir"
cmake -S "$srcdir" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr/local -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF
cmake --build build -j"$(nproc)"
say "installing SDL3 into /usr/local"
cmake --install build
ldconfig
have=$(sdl3_version)
sdl3_new_enough "${have:-0}" || die "SDL3 built, but pkg-config finds '${have:-none}', not $SDL3_MIN or newer"
say "SDL3 $have installed"
