// Runs the window tests inside a wx GUI application on the display given
// (a virtual X server in the test run, under Wine on Windows).

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "fixture_files.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Nothing may reach the player's own settings file by mistake, where it
    // lies in the XDG configuration folder.
    TempDir config;
    wxSetEnv("XDG_CONFIG_HOME", wxString::FromUTF8(config.path()));
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI library (no display?)\n");
        return 1;
    }
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
