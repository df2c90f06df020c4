#pragma once

#include <wx/string.h>

#include "settings.h"

class wxTopLevelWindow;

// A window's place on screen, kept in the settings group "Windows".

// Stores the window's top-left corner, unless it is minimised.
void SaveWindowPosition(const wxString& key, const wxTopLevelWindow* window,
                        SettingsStore& store = Settings());
// Moves the window to its stored place when that shows on a display; false
// (nothing moved) otherwise, and the caller centres the window.
bool RestoreWindowPosition(const wxString& key, wxTopLevelWindow* window,
                           const SettingsStore& store = Settings());
