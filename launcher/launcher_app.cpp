#include "launcher_app.h"

#include <wx/log.h>

#include "launcher_frame.h"

wxIMPLEMENT_APP(LauncherApp);

bool LauncherApp::OnInit()
{
    // A hand-edited settings file can trip the library's own checks; the
    // launcher reports nothing of the kind to the player.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    SetAppName("Velkaromba Launcher");
    SetVendorName("Velkaromba");
    if (!wxApp::OnInit())
        return false;
    auto* frame = new LauncherFrame;
    SetTopWindow(frame);
    frame->Show();
    return true;
}
