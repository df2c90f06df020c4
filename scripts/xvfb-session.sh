#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. The server picks a free
# display itself (-displayfd) and names it once it takes connections, so
# sessions started together never meet on one display, as they can when
# each guesses a free one from the lock files (xvfb-run -a). The server is
# ended once the command ends, however it ends; the command's status is
# this script's.
#
#   scripts/xvfb-session.sh [--screen WxHxD] <command> [arguments...]
#
#   --screen  the screen's size and depth, 1280x1024x24 unless given
set -uo pipefail

die() { printf 'xvfb-session: %s\n' "$*" >&2; exit 2; }

screen=1280x1024x24
if [ "${1:-}" = --screen ]; then
  [ $# -ge 2 ] || die "--screen needs WxHxD"
  screen=$2
  shift 2
fi
[ $# -ge 1 ] || die "usage: xvfb-session.sh [--screen WxHxD] <command> [arguments...]"
command -v Xvfb > /dev/null || die "Xvfb is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session.XXXXXX")
server=
child=
end_server() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
  fi
  rm -rf "$work"
}
trap end_server EXIT
# A signal to this script ends the command with it, then the server.
on_signal() {
  [ -z "$child" ] || { kill -"$1" "$child" 2> /dev/null; wait "$child" 2> /dev/null; }
  exit $((128 + $2))
}
trap 'on_signal HUP 1' HUP
trap 'on_signal INT 2' INT
trap 'on_signal TERM 15' TERM

# The server writes its display number into the pipe once it is ready; if
# it cannot start, the pipe closes with nothing in it. It keeps none of the
# caller's output open, so no one reading that waits for the server.
# Without -noreset the server starts itself over each time its last client
# leaves, and a client that connects just then is turned away: a test's
# poll for a window (xdotool, xwininfo) that comes and goes before the
# program has connected would make that program's SDL find "No available
# video device".
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$work/display" < /dev/null > "$work/log" 2>&1 &
server=$!
display=
read -r display < "$work/display"
[ -n "$display" ] || {
  printf 'xvfb-session: Xvfb did not start: %s\n' "$(cat "$work/log")" >&2
  exit 1
}

# In the background, so that a signal reaches this script at once; with
# SIGINT back at its default, which a background command would ignore.
(
  trap - INT QUIT
  unset WAYLAND_DISPLAY
  export DISPLAY=":$display"
  exec "$@"
) &
child=$!
wait "$child"
status=$?
child=
exit "$status"
