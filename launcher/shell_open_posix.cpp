/*
 * Hands the address to the default browser, with wxWidgets' own error messages silenced.
 */
#include "shell_open.h"

#include <wx/log.h>
#include <wx/utils.h>

bool OpenInShell(const wxString& url)
{
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(url);
}
