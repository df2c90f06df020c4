// The menu bar, its About command placed on the bar itself, and the
// Preferences dialog.

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "bar_command.h"
#include "launcher_frame.h"
#include "settings.h"

void LauncherFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(wxID_PREFERENCES, L"&Preferences\u2026");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit\tAlt+F4");
    auto* pages = new wxMenu;
    pages->Append(ID_VERSION_PAGE, L"&Version\u2026");
    pages->Append(ID_OPTIONS_PAGE, L"&Options\u2026");
    pages->Append(ID_GRAPHICS_PAGE, L"&Graphics\u2026");
    pages->Append(ID_KEYS_PAGE, L"&Key bindings\u2026");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(pages, "&Game settings");
    SetMenuBar(bar);
    // Where the command cannot be placed on the bar, an ordinary menu with a single item takes its
    // place.
    if (!AppendBarCommand(bar, this)) {
        auto* about = new wxMenu;
        about->Append(ID_ABOUT, "A&bout");
        bar->Append(about, "A&bout");
    }

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowPreferences(); }, wxID_PREFERENCES);
    // The page commands have consecutive ids in page order: page 1 answers to ID_VERSION_PAGE,
    // page 2 to the id after it. A new page needs its id at the matching place. n is captured by
    // value, as the handlers run after the loop has ended.
    for (int n = kVersionPage; n <= kKeysPage; n++)
        Bind(
            wxEVT_MENU, [this, n](wxCommandEvent&) { ShowSettingsPage(n); }, ID_VERSION_PAGE + n - 1);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(); }, ID_ABOUT);
    // This event reaches the frame before the focused control gets the key. Skip passes on what
    // the bar does not use; without it nothing could be typed into the fields.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!OpenBarItemByLetter(GetMenuBar(), event))
            event.Skip();
    });
}

// Applies the choice at once and stores it. Only the one style bit changes, the window's others
// are kept.
void LauncherFrame::SetAlwaysOnTop(bool on)
{
    alwaysOnTop = on;
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(on ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
    services.store->WriteInt("Preferences", "AlwaysOnTop", on ? 1 : 0);
}

void LauncherFrame::ShowPreferences()
{
    wxDialog dialog(this, wxID_ANY, "Preferences");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* onTop = new wxCheckBox(&dialog, wxID_ANY, "Always on &top");
    onTop->SetValue(alwaysOnTop);
    onTop->SetToolTip("Keep the launcher above other windows.");
    sizer->Add(onTop, 0, wxALL, dialog.FromDIP(12));
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0,
               wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, dialog.FromDIP(12));
    dialog.SetSizerAndFit(sizer);
    // Set after SetSizerAndFit, which sets a minimum size of its own and would replace this one;
    // -1 leaves the height free.
    dialog.SetMinSize(wxSize(dialog.FromDIP(300), -1));
    dialog.Fit();
    dialog.CentreOnParent(wxBOTH);
    onTop->SetFocus();
    // An unchanged box writes nothing to the settings file.
    if (dialog.ShowModal() == wxID_OK && onTop->GetValue() != alwaysOnTop)
        SetAlwaysOnTop(onTop->GetValue());
}
