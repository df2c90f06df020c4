// Page 0 of the main window: the game folder, the status line and Play, and
// the check of the installation that runs whenever something changes.

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "launcher_frame.h"  // every page is one frame; the switching in settings_pages.cpp fits it and refreshes this page

namespace {

// The status line wraps inside the "Game files" box of a 520-wide page.
constexpr int kStatusWrapWidth = 476;
constexpr int kBoxRowBorder = 8;

}  // namespace

// Builds the page and binds its events, but checks nothing: the status text stays empty until
// RefreshStatus runs. That method also sets controls of the version and options pages, so those
// must exist before its first call.
wxWindow* LauncherFrame::CreateMainPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "Game files");
    wxStaticBox* boxWindow = box->GetStaticBox();

    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(new wxStaticText(boxWindow, wxID_ANY, "&Folder:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    folderText = new wxTextCtrl(boxWindow, wxID_ANY);
    folderText->SetToolTip("The folder with the original game's files.");
    folderRow->Add(folderText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    auto* browse = new wxButton(boxWindow, wxID_ANY, "&Browse...");
    folderRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kBoxRowBorder));

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusIcon = new wxStaticBitmap(boxWindow, wxID_ANY,
                                    wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MENU));
    statusRow->Add(statusIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    statusText = new wxStaticText(boxWindow, wxID_ANY, wxEmptyString);
    statusRow->Add(statusText, 1, wxALIGN_CENTER_VERTICAL);
    box->Add(statusRow, 0, wxEXPAND | wxALL, FromDIP(kBoxRowBorder));

    sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    playButton = new wxButton(page, wxID_ANY, "&Play");
    // Enter presses Play while no other button has the focus.
    playButton->SetDefault();
    buttons->Add(playButton, 0, wxRIGHT, FromDIP(8));
    auto* close = new wxButton(page, wxID_CLOSE, "Close");
    buttons->Add(close, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(12));
    page->SetSizer(sizer);

    // Bound to the text event, so typing and a folder set by BrowseFolder take the same path.
    folderText->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFolderText(); });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(); });
    playButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlay(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    return page;
}

// Brings the controls in line with the installed programs, the chosen version and the folder text.
// It works from the current state alone, so it can be called after any change.
void LauncherFrame::RefreshStatus()
{
    bool any = false;
    for (size_t i = 0; i < kGameVersions.size(); i++) {
        const bool installed = PortInstalled(kGameVersions[i], services.folder);
        versionRadios[i]->Enable(installed);
        versionLabels[i]->SetLabel(installed ? "" : "Not installed");
        any = any || installed;
    }
    // The chosen version may have no program here. The first installed row is then selected
    // instead, and SelectVersion calls this method again; that inner call finds its version
    // installed and does the rest, so the recursion ends after one step. With nothing installed
    // the old choice stays.
    if (!PortInstalled(CurrentVersion(), services.folder)) {
        for (unsigned j = 0; j < kGameVersions.size(); j++) {
            if (PortInstalled(kGameVersions[j], services.folder)) {
                SelectVersion(j);  // checks again with the new version
                return;
            }
        }
    }

    const GameVersion& row = CurrentVersion();
    const wxString found = FindGameFile(row, folderText->GetValue(), services.folder);
    wxString status;
    // A missing program is reported before a missing game file, since no folder could make Play
    // work then.
    if (!any)
        status = "The game isn't installed: no vkport executable is beside the launcher.";
    else if (!found.empty())
        status = wxString::Format("Found %s.", found);
    else
        status = wxString::Format("This folder needs %s.", row.needs);
    statusIcon->Show(!any || found.empty());
    // The old label still holds the line breaks Wrap put in, so it is compared further down with
    // the new label after wrapping, not with the bare status.
    const wxString shown = statusText->GetLabel();
    statusText->SetLabel(status);
    wxWindow* box = statusText->GetParent();
    // Both side borders and the icon come off the width: at normal scaling a 16-pixel icon leaves
    // 476 - 16 - 16 = 444. The icon's width is taken off even while it is hidden.
    statusText->Wrap(box->FromDIP(kStatusWrapWidth) - 2 * box->FromDIP(kBoxRowBorder) -
                     statusIcon->GetBestSize().GetWidth());

    frameRateLabel->Enable(row.dosOptions);
    frameRateSpin->Enable(row.dosOptions);
    frameRateUnit->Enable(row.dosOptions);
    biosKeysBox->Enable(row.dosOptions);
    originalBugsBox->Enable(row.originalBugs);
    monitorLabel->Enable(row.monitor);
    monitorChoice->Enable(row.monitor);
    // Play needs both an installed program and a game file found in the folder.
    playButton->Enable(any && !found.empty());

    // Showing the icon and changing labels alters sizes inside the pages, so they are laid out
    // before the window is fitted to one of them.
    book->GetPage(kMainPage)->Layout();
    book->GetPage(kVersionPage)->Layout();
    // A status of another length of lines changes the page's height, and
    // the window is only as high as its page.
    if (statusText->GetLabel() != shown && book->GetSelection() == kMainPage)
        FitToPage();
}

// Makes index the chosen version and checks the installation again. index must be a row of
// kGameVersions, as it is used unchecked.
void LauncherFrame::SelectVersion(unsigned index)
{
    // Read before version changes, because CurrentVersion follows it.
    const int wasAmiga = CurrentVersion().amiga;
    version = index;
    versionRadios[index]->SetValue(true);
    // Each family has one folder. Going from one DOS version to another keeps the text; going to
    // an Amiga one shows folders[1].
    if (CurrentVersion().amiga != wasAmiga) {
        updating = true;
        // ChangeValue sends no text event, unlike SetValue, and OnFolderText ignores events while
        // updating is set. The check runs once, at the end.
        folderText->ChangeValue(folders[CurrentVersion().amiga ? 1 : 0]);
        updating = false;
    }
    RefreshStatus();
}

void LauncherFrame::OnFolderText()
{
    if (updating)
        return;
    // Kept per family, so an edit made for one family is still there after switching to the other
    // and back.
    folders[CurrentVersion().amiga ? 1 : 0] = folderText->GetValue();
    RefreshStatus();
}

// Cancel changes nothing. On OK, SetValue raises the text event, and OnFolderText stores the
// folder and refreshes the status.
void LauncherFrame::BrowseFolder()
{
    wxDirDialog dialog(this, "Choose the folder with the game's files", folderText->GetValue(),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        folderText->SetValue(dialog.GetPath());
}
