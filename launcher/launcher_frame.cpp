/*
 * Builds the main window, fills its controls from the stored settings and turns them back into
 * settings and launch options. The constructor's order matters: the pages create the controls, the
 * stored values then go into them, and the first status check comes after that. Later the controls
 * hold most of the state, and SaveSettings and OnPlay each read them afresh. A successful start
 * ends in Close, whose handler saves and destroys the window.
 */
#include "launcher_frame.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "icon.h"
#include "launcher_settings.h"
#include "window_position.h"

LauncherFrame::LauncherFrame(LauncherServices services_)
    : wxFrame(nullptr, wxID_ANY, "Velkaromba", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN),
      services(std::move(services_))
{
    SettingsStore& store = *services.store;
    SetIcons(MakeAppIcons());
    // Changes that cannot be kept are worth one word, not one per write.
    store.OnWriteFailure([this](const wxString& path) {
        wxMessageBox(wxString::Format("The settings can't be saved: %s can't be written.\n\n"
                                      "Changes are kept only until the launcher closes.",
                                      path),
                     "Velkaromba", wxOK | wxICON_WARNING, this);
    });

    alwaysOnTop = store.ReadInt("Preferences", "AlwaysOnTop", 0) != 0;
    if (alwaysOnTop)
        SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);

    currentKeys = keys::LoadKeys(store);
    editedKeys = currentKeys;

    // The pages are added in the order of kMainPage to kKeysPage, because they are looked up by
    // position.
    book = new wxSimplebook(this);
    book->AddPage(CreateMainPage(book), "Game");
    book->AddPage(CreateVersionPage(book), "Version");
    book->AddPage(CreateOptionsPage(book), "Options");
    book->AddPage(CreateGraphicsPage(book), "Graphics");
    book->AddPage(CreateKeysPage(book), "Key bindings");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND);
    SetSizer(sizer);
    CreateMenus();

    // The control pointers are null until the pages are built, so stored values can't be applied
    // any earlier.
    const LauncherSettings stored = ReadLauncherSettings(store, services.folder);
    folders = stored.folders;
    // Scale counts from 1 and the list from 0: scale 3 selects entry 2, and SaveSettings adds the
    // 1 back.
    sizeChoice->SetSelection(stored.scale - 1);
    frameRateSpin->SetValue(stored.frameRate);
    biosKeysBox->SetValue(stored.biosKeys);
    originalBugsBox->SetValue(stored.originalBugs);
    monitorChoice->SetSelection(stored.monitor);
    // Set before the folder text below, which depends on CurrentVersion().
    version = stored.version;
    versionRadios[version]->SetValue(true);
    // folders[0] belongs to the DOS versions and folders[1] to the Amiga one. ChangeValue sends no
    // text event, unlike SetValue.
    folderText->ChangeValue(folders[CurrentVersion().amiga ? 1 : 0]);

    RefreshKeyButtons();
    // updating has been true since construction and is cleared only when the controls hold their
    // stored values.
    updating = false;
    RefreshStatus();

    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive())
            RefreshStatus();
        event.Skip();
    });
    // Whatever asked for it, closing saves what the controls show and is
    // never refused.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // Saving reads the controls, so it comes before Destroy.
        SaveSettings();
        Destroy();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // A key that isn't skipped here would never reach the focused control.
        if (!PressDefaultButton(event))
            event.Skip();
    });

    // The window gets its size first, since centring depends on it.
    FitToPage();
    if (!RestoreWindowPosition("Launcher", this, store))
        Centre(wxBOTH);
}

LauncherFrame::~LauncherFrame()
{
    // The callback captures this, so it must not stay in the store once the window is gone.
    services.store->OnWriteFailure(nullptr);
}

void LauncherFrame::SaveSettings()
{
    LauncherSettings s;
    s.version = version;
    s.folders = folders;
    s.scale = sizeChoice->GetSelection() + 1;
    s.frameRate = frameRateSpin->GetValue();
    s.biosKeys = biosKeysBox->GetValue();
    s.originalBugs = originalBugsBox->GetValue();
    // GetSelection gives -1 when nothing is selected; that is stored as entry 0.
    s.monitor = std::max(monitorChoice->GetSelection(), 0);
    WriteLauncherSettings(s, *services.store, services.folder);
    SaveWindowPosition("Launcher", this, *services.store);
}

// Saves, gathers the options and starts the game. The settings are kept even if the start fails,
// and the window then stays open.
void LauncherFrame::OnPlay()
{
    SaveSettings();
    const GameVersion& row = CurrentVersion();
    LaunchOptions options;
    options.gameDir = wxFileName(folderText->GetValue()).GetFullPath();
    options.scale = sizeChoice->GetSelection() + 1;
    options.frameRate = frameRateSpin->GetValue();
    options.biosKeys = biosKeysBox->GetValue();
    options.originalBugs = originalBugsBox->GetValue();
    options.monitor = kMonitorNames[std::max(monitorChoice->GetSelection(), 0)];
    // currentKeys is used rather than editedKeys, so changes on the key page that haven't been
    // applied don't reach the game.
    options.keyList = keys::FormatKeysOption(currentKeys, row.amiga ? keys::kAmigaMask : keys::kDosMask);

    wxString error;
    bool started = false;
    {
        // A failed start is told in the launcher's own box, never the
        // library's.
        wxLogNull quiet;
        started = services.launch(row, options, &error, services.folder);
    }
    if (started)
        Close();
    else
        wxMessageBox(error, "Velkaromba", wxOK | wxICON_ERROR, this);
}
