#include "window_harness.h"

#include <wx/app.h>

#include <wx/msw/wrapwin.h>

void Pump()
{
    // The library's own queue, then every message the system has for the
    // thread: the dialogs' timers and the keys sent in among them.
    wxTheApp->ProcessPendingEvents();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    wxTheApp->ProcessIdle();
}
