# Sourced by the scripts that build SDL3 (for this machine and for
# Windows): the version the project is tested with, and the fetch of its
# Debian source package with that version checked. Needs debian-source.sh
# sourced and opened first.

# The SDL3 the project is tested with; an older one is refused.
SDL3_MIN=3.2.10
SDL3_WANT="$SDL3_MIN+ds-1"
sdl3_new_enough() { dpkg --compare-versions "$1" ge "$SDL3_MIN"; }

# sdl3_source_fetch: downloads the libsdl3 source package into the current
# folder and sets SDL3_GOT (its upstream version) and SDL3_TAR (the
# tarball); dies when it is older than SDL3_MIN.
sdl3_source_fetch() {
  debian_source_fetch libsdl3 "$SDL3_WANT"
  SDL3_TAR=$(ls libsdl3_*.orig.tar.* | head -n 1)
  SDL3_GOT=${SDL3_TAR#libsdl3_}
  SDL3_GOT=${SDL3_GOT%%.orig.tar.*}
  SDL3_GOT=${SDL3_GOT%%[+~-]*}
  sdl3_new_enough "$SDL3_GOT" ||
    die "$DEBIAN_NEXT offers only SDL3 $SDL3_GOT, older than $SDL3_MIN that the project is tested with; install SDL3 $SDL3_MIN or newer by hand and run this again"
}
