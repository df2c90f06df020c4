#include "launcher_app.h"

#include "launcher_frame.h"

wxIMPLEMENT_APP(LauncherApp);

bool LauncherApp::OnInit()
{
    SetAppName("Velkaromba Launcher");
    SetVendorName("Velkaromba");
    if (!wxApp::OnInit())
        return false;
    auto* frame = new LauncherFrame;
    SetTopWindow(frame);
    frame->Show();
    return true;
}
