/*
 * Declares the application class whose OnInit opens the main window.
 */
#pragma once

#include <wx/app.h>

class LauncherApp : public wxApp {
public:
    bool OnInit() override;
};

wxDECLARE_APP(LauncherApp);
