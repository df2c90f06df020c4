#include "launcher_frame.h"

#include <wx/simplebook.h>
#include <wx/sizer.h>

#include "launcher_settings.h"
#include "window_position.h"

LauncherFrame::LauncherFrame()
    : wxFrame(nullptr, wxID_ANY, "Velkaromba", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN)
{
    alwaysOnTop = ReadSettingInt("Preferences", "AlwaysOnTop", 0) != 0;
    if (alwaysOnTop)
        SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);

    currentKeys = keys::LoadKeys();
    editedKeys = currentKeys;

    book = new wxSimplebook(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND);
    SetSizer(sizer);

    const LauncherSettings stored = ReadLauncherSettings();
    folders = stored.folders;
    version = stored.version;
    updating = false;

    if (!RestoreWindowPosition("Launcher", this))
        Centre(wxBOTH);
}

LauncherFrame::~LauncherFrame() = default;
