#pragma once

#include <wx/frame.h>

#include <array>
#include <utility>
#include <vector>

#include "keys.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSimplebook;
class wxSpinCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// Values of a settings page's controls, recorded when the page opens so
// that its Cancel can put them back.
using ControlSnapshot = std::vector<std::pair<wxWindow*, int>>;

// The launcher's main window and the holder of all its working state. The
// controls belong to the pages of book; the frame keeps plain pointers to
// them, empty until the page that holds them is built.
class LauncherFrame : public wxFrame {
public:
    LauncherFrame();
    ~LauncherFrame() override;

protected:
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
};
