// The About command as an item of the window's own menu bar, and the
// window procedure that catches it: the library knows nothing of the item.

#include "bar_command.h"

#include <wx/menu.h>

#include "launcher_frame.h"

// After every wx header: the system's macros would rename the library's
// functions.
#include <wx/msw/wrapwin.h>

bool AppendBarCommand(wxMenuBar* bar, LauncherFrame* frame)
{
    auto* menu = static_cast<HMENU>(bar->GetHMenu());
    if (menu == nullptr || !AppendMenuW(menu, MF_STRING, ID_ABOUT, L"A&bout"))
        return false;
    DrawMenuBar(static_cast<HWND>(frame->GetHWND()));
    return true;
}

// The system's menu bar opens a menu, or sends the bar item's command, at
// Alt and its letter by itself.
bool OpenBarItemByLetter(wxMenuBar*, const wxKeyEvent&)
{
    return false;
}

WXLRESULT LauncherFrame::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam)
{
    // A menu's command comes without a control's handle.
    if (message == WM_COMMAND && LOWORD(wParam) == ID_ABOUT && lParam == 0) {
        // Run from the event loop, not inside the window procedure.
        CallAfter(&LauncherFrame::ShowAbout);
        return 0;
    }
    return wxFrame::MSWWindowProc(message, wParam, lParam);
}
