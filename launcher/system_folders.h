#pragma once

#include <wx/string.h>

// The places the system gives the launcher, one source per system
// (system_folders_posix.cpp, system_folders_win.cpp).

// The folder of the launcher's own program file, without a trailing
// separator.
wxString ProgramFolder();

// The per-user configuration folder the launcher's settings folder goes in:
// on Windows the roaming application-data folder, elsewhere the XDG one.
wxString UserConfigFolder();

#ifndef _WIN32
// $XDG_CONFIG_HOME when it is an absolute path, else home + "/.config".
wxString XdgConfigFolder(const wxString& xdgConfigHome, const wxString& home);
#endif

// What a program file's name ends with: ".exe" on Windows, nothing
// elsewhere.
extern const char* const kProgramExtension;
