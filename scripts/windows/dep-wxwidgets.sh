# wxWidgets 3.2 for the launcher: the MSW port, Unicode, static, from
# Debian's wxwidgets3.2 source package. Only the base and core libraries,
# and in them only what the launcher uses: its controls and dialogs, the
# INI-file configuration and the image class it draws its icon with. The
# launcher reads no image file (the icon is drawn in code, the file icon is
# a resource), so no image format library is built; nor anything of the
# network, XML, HTML, printing or the big controls. Built at -O1 without
# debug information, assertions or precompiled headers: the launcher's
# few windows need no more, and the build stays short.

WXWIDGETS_MIN=3.2.8
WXWIDGETS_WANT="$WXWIDGETS_MIN+dfsg-2"

dep_wxwidgets_version() { echo "$WXWIDGETS_MIN"; }

# The features switched off, each a wxUSE_ option.
WXWIDGETS_OFF=(
  LIBPNG LIBJPEG LIBTIFF LIBWEBP EXPAT ZLIB REGEX NANOSVG LIBLZMA
  OPENGL GLCANVAS MEDIACTRL WEBVIEW STC XML XRC HTML WXHTML_HELP AUI RIBBON RICHTEXT PROPGRID
  SOCKETS IPV6 PROTOCOL URL WEBREQUEST FS_INET FS_ZIP FS_ARCHIVE ARCHIVE_STREAMS ZIPSTREAM TARSTREAM
  ARTPROVIDER_TANGO DEBUGREPORT CRASHREPORT DBGHELP STACKWALKER ON_FATAL_EXCEPTION
  HELP MS_HTML_HELP DOC_VIEW_ARCHITECTURE MDI MDI_ARCHITECTURE PRINTING_ARCHITECTURE POSTSCRIPT
  AFM_FOR_POSTSCRIPT POSTSCRIPT_ARCHITECTURE_IN_MSW SVG GRAPHICS_DIRECT2D ACTIVEX ACCESSIBILITY
  GRID DATAVIEWCTRL TREELISTCTRL CALENDARCTRL DATEPICKCTRL TIMEPICKCTRL RICHTOOLTIP
  ANIMATIONCTRL ACTIVITYINDICATOR ADDREMOVECTRL BANNERWINDOW COMMANDLINKBUTTON EDITABLELISTBOX
  REARRANGECTRL SEARCHCTRL INFOBAR NOTIFICATION_MESSAGE TASKBARICON TASKBARBUTTON
  WIZARDDLG TIPWINDOW STARTUP_TIPS SPLASH CREDENTIALDLG FINDREPLDLG FONTDLG COLOURDLG
  FONTPICKERCTRL COLOURPICKERCTRL FILEPICKERCTRL DIRPICKERCTRL FILECTRL PREFERENCES_EDITOR
  PRIVATE_FONTS SOUND JOYSTICK HOTKEY METAFILE SECRETSTORE SPELLCHECK FSWATCHER DIALUP_MANAGER
  MIMETYPE IPC SNGLINST_CHECKER UIACTIONSIMULATOR LOGWINDOW LOG_DIALOG LOGGUI
  TOOLBAR TOOLBAR_NATIVE TOOLBOOK TREEBOOK LISTBOOK CHOICEBOOK STATUSBAR SASH SPLITTER MINIFRAME
  GIF PCX TGA IFF PNM
)

dep_wxwidgets_fetch() {
  windows_source_open
  debian_source_fetch wxwidgets3.2 "$WXWIDGETS_WANT"
}

dep_wxwidgets_build() {
  local work="$1" src options=() o
  dep_wxwidgets_fetch
  src=$(debian_source_unpack wxwidgets3.2)
  for o in "${WXWIDGETS_OFF[@]}"; do
    options+=("-DwxUSE_$o=OFF")
  done
  windows_cmake_build "$src" "$work/build" -DwxBUILD_SHARED=OFF -DwxBUILD_PRECOMP=OFF \
    -DwxBUILD_LOCALES=OFF -DwxBUILD_DEBUG_LEVEL=0 -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1 "${options[@]}"
  # The launcher in the zip carries the library, so the zip carries its
  # licence.
  mkdir -p "$PREFIX/share/licenses/wxWidgets"
  cp "$src/docs/licence.txt" "$PREFIX/share/licenses/wxWidgets/licence.txt"
}
