#!/bin/sh
# Runs a Windows program under Wine with Wine's desktop on a virtual X
# server of its own (scripts/xvfb-session.sh), in a Wine session of its
# own: the prefix given is one that no headless run uses. Wine's desktop
# belongs to the session that made it, and one made without a display
# shows no window. The prefix's session is ended before, in case a killed
# run left one behind, and after, while its X server is still up, so the
# next run makes its session on its own server. Only one run at a time
# may use a prefix.
#
#   scripts/windows/wine-x-session.sh <wine prefix> <program.exe> [arguments...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$1"
end_session='wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true'
eval "$end_session"
exec "$here/../xvfb-session.sh" sh -c "
  status=0
  \"\$@\" || status=\$?
  $end_session
  exit \$status" wine-x-session "$here/wine-run.sh" "$@"
