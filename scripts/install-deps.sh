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

# The SDL3 the project is tested with; an older one is refused.
SDL3_MIN=3.2.10
SDL3_WANT="$SDL3_MIN+ds-1"
sdl3_new_enough() { dpkg --compare-versions "$1" ge "$SDL3_MIN"; }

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
  clang libclang-rt-14-dev
  libwxgtk3.2-dev libgtk-3-dev
  xvfb xauth xdotool imagemagick unadf fonts-dejavu-core libpng-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
  libxi-dev libxss-dev libxkbcommon-dev libxtst-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
  libgl-dev libegl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] && [ "$check" -eq 1 ]; then
  say "missing Debian packages: ${missing[*]}"
elif [ "${#missing[@]}" -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  say "Debian packages already installed"
fi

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

. /etc/os-release
case "${VERSION_CODENAME:-}" in
  bookworm) NEXT=trixie ;;
  trixie) NEXT=forky ;;
  *) die "unknown Debian release '${VERSION_CODENAME:-}'" ;;
esac

# The mirror is whatever this machine already uses for its main archive.
mirror_uri() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v rel="$VERSION_CODENAME" '
      BEGIN { RS=""; FS="\n" }
      {
        u=""; s=""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/)   { u = $i; sub(/^URIs:[ \t]*/, "", u) }
          if ($i ~ /^Suites:/) { s = $i; sub(/^Suites:[ \t]*/, "", s) }
        }
        n = split(s, w, /[ \t]+/)
        for (j = 1; j <= n; j++) if (w[j] == rel) { split(u, uu, /[ \t]+/); print uu[1]; exit }
      }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v rel="$VERSION_CODENAME" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i+1) == rel) { print $i; exit }
      }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}

URI=$(mirror_uri)
[ -n "$URI" ] || die "no apt source for $VERSION_CODENAME found to take the mirror from"

# The source entry, its package lists and apt's cache for it live in the
# work folder only, so that the machine's apt sees none of them and the
# trap takes them all away, whether the script succeeds or fails.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/apt/sources" "$WORK/apt/lists/partial" "$WORK/apt/cache/archives/partial"
say "using a source entry for $NEXT from $URI, for this run only"
cat > "$WORK/apt/sources/velkaromba-$NEXT-src.sources" <<SRC
Types: deb-src
URIs: $URI
Suites: $NEXT
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
# The work folder is root's alone, so apt downloads as root.
APT_OWN=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/apt/sources"
  -o "Dir::State::Lists=$WORK/apt/lists" -o "Dir::Cache=$WORK/apt/cache" -o APT::Sandbox::User=root)
say "reading the $NEXT source package lists"
apt-get "${APT_OWN[@]}" update -q

cd "$WORK"
say "downloading the libsdl3 source package"
apt-get "${APT_OWN[@]}" source --download-only -q "libsdl3=$SDL3_WANT" ||
  apt-get "${APT_OWN[@]}" source --download-only -q libsdl3
dsc=$(ls libsdl3_*.dsc | head -n 1)
got=${dsc#libsdl3_}
got=${got%.dsc}
got=${got%%[+~-]*}
sdl3_new_enough "$got" ||
  die "$NEXT offers only SDL3 $got, older than $SDL3_MIN that the project is tested with; install SDL3 $SDL3_MIN or newer into /usr/local by hand and run this again"
if [ "$check" -eq 1 ]; then
  say "SDL3 $got would be built from $dsc"
  exit 0
fi
orig=$(ls libsdl3_*.orig.tar.* | head -n 1)
say "unpacking $orig"
mkdir src
tar xf "$orig" -C src
srcdir=$(find src -mindepth 1 -maxdepth 1 -type d | head -n 1)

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
