// Page 4 of the main window: the key of every bindable action, changed
// through the key dialog on a working copy that Apply makes the launcher's.

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "launcher_frame.h"  // built with the settings pages' header and buttons, refreshed by their switching

// Adds the buttons in table order, so that keyButtons[i], editedKeys[i] and kKeyActions[i] all
// belong to action i. Building the page twice would append a second set and break that match. The
// buttons have no text until RefreshKeyButtons runs, which the constructor sees to once the pages
// exist.
wxWindow* LauncherFrame::CreateKeysPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    std::array<wxStaticBoxSizer*, 2> groups{};
    std::array<wxFlexGridSizer*, 2> grids{};
    for (size_t g = 0; g < groups.size(); g++) {
        groups[g] = new wxStaticBoxSizer(wxVERTICAL, page, keys::kActionGroups[g]);
        grids[g] = new wxFlexGridSizer(3, FromDIP(4), FromDIP(8));
        // Column 1 holds the key buttons and takes the spare width; the labels and version tags
        // keep their own.
        grids[g]->AddGrowableCol(1);
        groups[g]->Add(grids[g], 1, wxEXPAND | wxALL, FromDIP(8));
    }
    for (int i = 0; i < keys::kActionCount; i++) {
        const keys::KeyAction& action = keys::kKeyActions[i];
        // The controls are children of the static box rather than of page. RefreshKeyButtons
        // relies on this when it takes the plain font from a button's parent.
        wxStaticBox* box = groups[action.group]->GetStaticBox();
        wxFlexGridSizer* grid = grids[action.group];
        grid->Add(new wxStaticText(box, wxID_ANY, action.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* button = new wxButton(box, wxID_ANY, wxEmptyString);
        button->SetMinSize(wxSize(FromDIP(120), -1));
        // i is captured by value, because the loop is long over when the button is clicked.
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { OnKeyButton(i); });
        grid->Add(button, 0, wxEXPAND);
        keyButtons.push_back(button);
        grid->Add(new wxStaticText(box, wxID_ANY, keys::VersionTag(action.versions)), 0,
                  wxALIGN_CENTER_VERTICAL);
    }

    auto* kept = new wxStaticBoxSizer(wxVERTICAL, page, "Keys that keep their job");
    auto* keptGrid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(16));
    for (const keys::KeptKey& k : keys::kKeptKeys) {
        keptGrid->Add(new wxStaticText(kept->GetStaticBox(), wxID_ANY, k.keysText));
        keptGrid->Add(new wxStaticText(kept->GetStaticBox(), wxID_ANY, k.jobText));
    }
    kept->Add(keptGrid, 0, wxALL, FromDIP(8));

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(groups[0], 0, wxEXPAND);
    left->Add(kept, 0, wxEXPAND | wxTOP, FromDIP(12));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 1, wxEXPAND);
    columns->Add(groups[1], 1, wxEXPAND | wxLEFT, FromDIP(12));

    auto* defaults = new wxButton(page, wxID_ANY, "&Default");
    defaults->SetToolTip("Put every key back as the game has it.");
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Only the working copy changes here; OnPlay goes on using currentKeys.
        editedKeys = keys::DefaultCodes();
        RefreshKeyButtons();
    });

    CreatePageHeader(page, sizer, "Key bindings",
                     "Click a key to change it. The menus and the name entry keep the game's own keys. "
                     "Actions marked DOS or Amiga are only in those versions.");
    sizer->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    sizer->Add(CreatePageButtons(page, defaults, "keys"), 0, wxEXPAND | wxALL, FromDIP(12));
    page->SetSizer(sizer);
    return page;
}

// Shows editedKeys on the buttons, so it has to follow every change to that array. It needs the
// page built first, as it indexes keyButtons and asks book for the page.
void LauncherFrame::RefreshKeyButtons()
{
    for (int i = 0; i < keys::kActionCount; i++) {
        const keys::KeyAction& action = keys::kKeyActions[i];
        const wxString label = keys::KeyLabel(editedKeys[i]);
        wxButton* button = keyButtons[i];
        wxString shown = label;
        // A single & in a button label marks the shortcut letter and isn't shown, so it has to be
        // doubled.
        shown.Replace("&", "&&");
        button->SetLabel(shown);
        button->SetToolTip(wxString::Format("%s: %s. Click to change it.", action.label, label));
        const wxFont font = button->GetParent()->GetFont();
        // Bold marks a key that differs from its default. Starting from the parent's font rather
        // than the button's own lets a key that is back at its default lose the bold again.
        button->SetFont(editedKeys[i] != action.defaultCode ? font.Bold() : font);
    }
    // New text and bold type change the width a button needs, so the page is laid out again.
    book->GetPage(kKeysPage)->Layout();
}

// Asks for a new key and settles clashes with other actions before anything is stored. A cancelled
// dialog (-1) or the key the action already has ends it at once.
void LauncherFrame::OnKeyButton(int i)
{
    const int code = services.askKey(this, keys::kKeyActions[i].label);
    if (code < 0 || code == editedKeys[i])
        return;
    // The answers are gathered on a copy: a No to any question leaves every
    // key as it was, including those a Yes before it would have cleared.
    keys::KeyCodes changed = editedKeys;
    // Any number of actions may be without a key, so 0 can't clash.
    if (code != 0) {
        for (int j = 0; j < keys::kActionCount; j++) {
            // Two actions clash only if some version has both. Shift up (mask 1) and Music (mask
            // 2) give 1 & 2 = 0 and may share a key, while Pause (mask 3) clashes with either.
            if (j == i || changed[j] != code ||
                (keys::kKeyActions[i].versions & keys::kKeyActions[j].versions) == 0)
                continue;
            const wxString question = wxString::Format(
                "%s is already the key for %s.\n\nUse it for %s instead? %s will have no key.",
                keys::KeyLabel(code), keys::kKeyActions[j].label, keys::kKeyActions[i].label,
                keys::kKeyActions[j].label);
            if (wxMessageBox(question, "Key bindings", wxYES_NO | wxICON_QUESTION, this) != wxYES)
                return;
            changed[j] = 0;
        }
    }
    changed[i] = code;
    editedKeys = changed;
    RefreshKeyButtons();
}
