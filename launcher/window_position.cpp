/*
 * Carries a window's corner to and from the settings as text; a stored place must parse and pass
 * the display test before the window moves.
 */
#include "window_position.h"

#include <wx/display.h>
#include <wx/toplevel.h>


void SaveWindowPosition(const wxString& key, const wxTopLevelWindow* window, SettingsStore& store)
{
    if (window->IsIconized())
        return;
    const wxPoint at = window->GetScreenPosition();
    store.WriteString("Windows", key, FormatWindowPlace({at.x, at.y}));
}

bool RestoreWindowPosition(const wxString& key, wxTopLevelWindow* window, const SettingsStore& store)
{
    WindowPlace place;
    if (!ParseWindowPlace(store.ReadString("Windows", key, wxEmptyString), &place))
        return false;
    auto onDisplay = [](int x, int y) { return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND; };
    // Only the corner is stored, so the width tested is the window's present one: size it before
    // restoring.
    if (!PlaceIsOnDisplay(place, window->GetSize().GetWidth(), onDisplay))
        return false;
    window->Move(place.x, place.y);
    return true;
}
