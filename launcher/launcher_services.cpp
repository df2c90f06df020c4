#include "launcher_services.h"

#include "game_start.h"
#include "key_dialog.h"
#include "settings.h"
#include "shell_open.h"

LauncherServices DefaultServices()
{
    LauncherServices s;
    s.folder = LauncherFolder();
    s.store = &Settings();
    s.launch = LaunchGame;
    s.askKey = keys::AskKey;
    // A link that cannot be opened is not reported.
    s.openLink = OpenInShell;
    return s;
}
