#pragma once

#include <wx/frame.h>

#include <array>
#include <utility>
#include <vector>

#include "keys.h"
#include "launcher_services.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSimplebook;
class wxSizer;
class wxSpinCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// Values of a settings page's controls, recorded when the page opens so
// that its Cancel can put them back.
using ControlSnapshot = std::vector<std::pair<wxWindow*, int>>;

// Menu commands of the main window.
enum : int {
    ID_VERSION_PAGE = 6000,
    ID_OPTIONS_PAGE = 6001,
    ID_GRAPHICS_PAGE = 6002,
    ID_KEYS_PAGE = 6003,
    ID_ABOUT = 6004,
};

// Pages of the main window's book, by position.
enum : int {
    kMainPage = 0,
    kVersionPage = 1,
    kOptionsPage = 2,
    kGraphicsPage = 3,
    kKeysPage = 4
};

// The launcher's main window and the holder of all its working state. The
// controls belong to the pages of book; the frame keeps plain pointers to
// them, empty until the page that holds them is built.
class LauncherFrame : public wxFrame {
public:
    explicit LauncherFrame(LauncherServices services = DefaultServices());
    ~LauncherFrame() override;

    // The About box; returns when it is closed.
    void ShowAbout();

#ifdef __WXMSW__
    // Catches the About command of the menu bar (bar_command_win.cpp).
    WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
#endif

protected:
    // Main page (page 0) and the status check.
    wxWindow* CreateMainPage(wxWindow* parent);
    void RefreshStatus();
    void SelectVersion(unsigned index);
    void BrowseFolder();
    void OnFolderText();
    void SaveSettings();
    void OnPlay();

    // Settings pages and the switching between them.
    static wxWindow* CreateInfoIcon(wxWindow* parent, const wxString& note);
    static void CreatePageHeader(wxWindow* parent, wxSizer* pageSizer, const wxString& title,
                                 const wxString& note);
    wxSizer* CreatePageButtons(wxWindow* parent, wxWindow* extra, const wxString& noun);
    wxWindow* CreateVersionPage(wxWindow* parent);
    wxWindow* CreateOptionsPage(wxWindow* parent);
    wxWindow* CreateGraphicsPage(wxWindow* parent);
    void ShowSettingsPage(int n);
    void ShowMainPage();
    void ApplyPage();
    void CancelPage();
    void FitToPage();

    // Key-binding page.
    wxWindow* CreateKeysPage(wxWindow* parent);
    void RefreshKeyButtons();
    void OnKeyButton(int action);

    // Menus and Preferences.
    void CreateMenus();
    void SetAlwaysOnTop(bool on);
    void ShowPreferences();

    // The working state every page of the window builds on and reads.
    wxSimplebook* book = nullptr;
    std::vector<wxRadioButton*> versionRadios;
    std::vector<wxStaticText*> versionLabels;
    wxTextCtrl* folderText = nullptr;
    wxStaticBitmap* statusIcon = nullptr;
    wxStaticText* statusText = nullptr;
    wxChoice* sizeChoice = nullptr;
    wxStaticText* frameRateLabel = nullptr;
    wxSpinCtrl* frameRateSpin = nullptr;
    wxStaticText* frameRateUnit = nullptr;
    wxCheckBox* biosKeysBox = nullptr;
    wxCheckBox* originalBugsBox = nullptr;
    wxStaticText* monitorLabel = nullptr;
    wxChoice* monitorChoice = nullptr;
    wxButton* playButton = nullptr;
    ControlSnapshot snapshot;
    std::vector<wxButton*> keyButtons;
    keys::KeyCodes currentKeys{};
    keys::KeyCodes editedKeys{};
    unsigned version = 0;
    std::array<wxString, 2> folders;
    bool alwaysOnTop = false;
    bool updating = true;

    // Where the frame reaches the launcher folder, the settings file, the
    // game start, the key dialog and the link opener.
    LauncherServices services;

private:
    // Adds the Apply and Cancel row of pages 1 to 3 and gives page its sizer.
    wxWindow* FinishSettingsPage(wxWindow* page, wxSizer* sizer);
    // Enter presses the shown page's default button; false when the key is
    // not Enter or the focused control takes Enter itself.
    bool PressDefaultButton(const wxKeyEvent& event);
    const GameVersion& CurrentVersion() const { return kGameVersions[version]; }
};
