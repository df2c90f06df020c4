#include "window_position.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include "settings.h"

void SaveWindowPosition(const wxString& key, const wxTopLevelWindow* window)
{
    if (window->IsIconized())
        return;
    const wxPoint at = window->GetScreenPosition();
    WriteSettingString("Windows", key, FormatWindowPlace({at.x, at.y}));
}

bool RestoreWindowPosition(const wxString& key, wxTopLevelWindow* window)
{
    WindowPlace place;
    if (!ParseWindowPlace(ReadSettingString("Windows", key, wxEmptyString), &place))
        return false;
    auto onDisplay = [](int x, int y) { return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND; };
    if (!PlaceIsOnDisplay(place, window->GetSize().GetWidth(), onDisplay))
        return false;
    window->Move(place.x, place.y);
    return true;
}
