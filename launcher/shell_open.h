#pragma once

#include <wx/string.h>

// Opens an address with the desktop's default handler (on Windows the
// shell's "open" verb); false when it could not. Nothing is reported to the
// player. One source per system (shell_open_posix.cpp, shell_open_win.cpp).
bool OpenInShell(const wxString& url);
