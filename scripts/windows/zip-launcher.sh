# The launcher's part of the Windows zip and of its test, sourced by the
# zip's scripts (zip.sh, zip-test.sh).
#
#   zip_add_launcher <build folder> <zip's top folder> <Windows prefix>
#       Velkaromba.exe, stripped, beside the game programs, and the licence
#       of wxWidgets, which it carries, in licences/
#   zip_test_launcher <unpacked top folder>
#       starts Velkaromba.exe there under Wine on a virtual X server, and
#       presses Enter as a player would: the launcher must start vkport.exe
#       on the game folder "Game" (which must be there), whose window must
#       come up; the launcher closes itself once the game runs. Needs
#       Xvfb and xdotool; runs in the caller's WINEPREFIX.

zip_launcher_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

zip_add_launcher() {
  local build="$1" top="$2" prefix="$3"
  x86_64-w64-mingw32-strip -o "$top/Velkaromba.exe" "$build/Velkaromba.exe"
  mkdir -p "$top/licences"
  sed 's/$/\r/' "$prefix/share/licenses/wxWidgets/licence.txt" > "$top/licences/wxWidgets.txt"
}

# Runs inside the virtual X server; $1 is the unpacked folder.
zip_launcher_play() {
  cd "$1"
  wine Velkaromba.exe > launcher.out 2>&1 &
  local i
  for i in $(seq 1 150); do
    xdotool search --name '^Velkaromba$' > /dev/null 2>&1 && break
    sleep 0.2
  done
  xdotool search --name '^Velkaromba$' > /dev/null 2>&1 || { echo "no launcher window"; return 1; }
  # The window takes the keyboard once it is shown; Enter presses Play.
  sleep 1
  xdotool key Return
  for i in $(seq 1 150); do
    if xdotool search --name '^Velkaromba \(EGA\)$' > /dev/null 2>&1; then
      wineserver -k
      return 0
    fi
    sleep 0.2
  done
  echo "no game window after Play: $(cat launcher.out)"
  wineserver -k
  return 1
}

zip_test_launcher() {
  local top="$1"
  # A Wine session started without a display (the headless runs before)
  # has a desktop that shows no window: it is ended first, so the launcher
  # starts one of its own on the virtual X server.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -e "$top/Velkaromba.exe" ] || { echo "Velkaromba.exe is not in the zip"; return 1; }
  [ -e "$top/Game" ] || { echo "zip_test_launcher needs the game folder Game in $top"; return 1; }
  "$zip_launcher_scripts/xvfb-session.sh" bash -c "$(declare -f zip_launcher_play); zip_launcher_play \"\$1\"" \
    zip-launcher "$top"
}
