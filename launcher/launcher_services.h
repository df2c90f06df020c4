#pragma once

#include <wx/string.h>

#include <functional>

#include "versions.h"

class SettingsStore;
class wxWindow;

// What the main window reaches outside itself. The program uses the real
// ones; tests hand in their own folder, settings file, game start, key
// dialog and link opener.
struct LauncherServices {
    // The launcher's folder: where the game programs are looked for and
    // started, and below which the default game folders lie.
    wxString folder;
    SettingsStore* store = nullptr;
    std::function<bool(const GameVersion&, const LaunchOptions&, wxString* error, const wxString& folder)>
        launch;
    // keys::AskKey: a key code, 0 for "no key" or -1 for cancelled.
    std::function<int(wxWindow* parent, const wxString& label)> askKey;
    // Opens an address with the desktop's default handler; false when it
    // could not.
    std::function<bool(const wxString& url)> openLink;
};

LauncherServices DefaultServices();
