#include "launcher_services.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "game_start.h"
#include "key_dialog.h"
#include "settings.h"

LauncherServices DefaultServices()
{
    LauncherServices s;
    s.folder = LauncherFolder();
    s.store = &Settings();
    s.launch = LaunchGame;
    s.askKey = keys::AskKey;
    s.openLink = [](const wxString& url) {
        // A link that cannot be opened is not reported.
        wxLogNull quiet;
        return wxLaunchDefaultBrowser(url);
    };
    return s;
}
