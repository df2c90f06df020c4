// Pages 1 to 3 (Version, Options, Graphics), the parts every settings page
// is made of, and the switching between the main page and a settings page.

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "control_snapshot.h"
#include "launcher_settings.h"
#include "launcher_frame.h"

namespace {

constexpr int kPageWidth = 520;
constexpr int kWidePageWidth = 780;

// A page gets the width its contents ask for, but no less than its fixed minimum. Where the
// display scales by 150%, a normal page is at least 780 pixels wide (520 × 1.5).
int PageWidth(const wxWindow* window, wxWindow* page, bool wide)
{
    return std::max(page->GetBestSize().GetWidth(),
                    window->FromDIP(wide ? kWidePageWidth : kPageWidth));
}

// Counts from the first id to the last, so the ids of the page commands must stay consecutive. The
// items are off while a settings page shows, which keeps the menu from opening a second page over
// unapplied changes.
void EnablePageMenu(wxMenuBar* bar, bool on)
{
    for (int id = ID_VERSION_PAGE; id <= ID_KEYS_PAGE; id++)
        bar->Enable(id, on);
}

}  // namespace

wxWindow* LauncherFrame::CreateInfoIcon(wxWindow* parent, const wxString& note)
{
    auto* icon = new wxStaticBitmap(parent, wxID_ANY,
                                    wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MENU));
    icon->SetToolTip(note);
    return icon;
}

void LauncherFrame::CreatePageHeader(wxWindow* parent, wxSizer* pageSizer, const wxString& title,
                                     const wxString& note)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(parent, wxID_ANY, title);
    text->SetFont(parent->GetFont().Bold().Scaled(1.2f));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    // An empty note leaves the title without an icon, rather than with one whose tooltip is blank.
    if (!note.empty())
        row->Add(CreateInfoIcon(parent, note), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, parent->FromDIP(8));
    pageSizer->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, parent->FromDIP(12));
}

// The stretch spacer takes up the spare width, so extra stays at the left and the two buttons at
// the right. The ids matter beyond this method: ShowSettingsPage finds a page's default button by
// wxID_APPLY.
wxSizer* LauncherFrame::CreatePageButtons(wxWindow* parent, wxWindow* extra, const wxString& noun)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (extra != nullptr)
        row->Add(extra, 0);
    row->AddStretchSpacer(1);
    auto* apply = new wxButton(parent, wxID_APPLY, "&Apply");
    apply->SetToolTip(wxString::Format("Keep these %s and go back.", noun));
    row->Add(apply, 0, wxRIGHT, FromDIP(8));
    auto* cancel = new wxButton(parent, wxID_CANCEL, "Cancel");
    cancel->SetToolTip(wxString::Format("Go back without changing the %s.", noun));
    row->Add(cancel, 0);
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyPage(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelPage(); });
    return row;
}

wxWindow* LauncherFrame::FinishSettingsPage(wxWindow* page, wxSizer* sizer)
{
    sizer->Add(CreatePageButtons(page, nullptr, "settings"), 0, wxEXPAND | wxALL, FromDIP(12));
    page->SetSizer(sizer);
    return page;
}

// Builds one row per entry of kGameVersions and appends its radio button and status label in the
// same order, so one index serves the table, versionRadios, versionLabels and SelectVersion. The
// labels start empty.
wxWindow* LauncherFrame::CreateVersionPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(16));
    for (unsigned i = 0; i < kGameVersions.size(); i++) {
        auto* radio = new wxRadioButton(page, wxID_ANY, kGameVersions[i].label, wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // The index is captured by value, since the loop has moved on by the time a button is
        // clicked.
        radio->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { SelectVersion(i); });
        grid->Add(radio, 0, wxALIGN_CENTER_VERTICAL);
        auto* status = new wxBoxSizer(wxHORIZONTAL);
        auto* label = new wxStaticText(page, wxID_ANY, wxEmptyString);
        status->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        if (i == 0)
            status->Add(CreateInfoIcon(page, "The version decides the game folder and the file it needs."),
                        0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
        grid->Add(status, 0, wxALIGN_CENTER_VERTICAL);
        versionRadios.push_back(radio);
        versionLabels.push_back(label);
    }
    sizer->Add(grid, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    return FinishSettingsPage(page, sizer);
}

wxWindow* LauncherFrame::CreateOptionsPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    biosKeysBox = new wxCheckBox(page, wxID_ANY, "Original &keyboard handling");
    biosKeysBox->SetToolTip("Driving keys act only through the keyboard's key repeat, exactly like the "
                            "original. When off, keys act for as long as they are held.");
    row->Add(biosKeysBox, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(CreateInfoIcon(page, "Options the chosen version doesn't have are greyed out."), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
    sizer->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    originalBugsBox = new wxCheckBox(page, wxID_ANY, "Original b&ugs");
    originalBugsBox->SetToolTip("Keep the original game's bugs, such as the traffic that never appears. "
                                "When off, the port fixes them.");
    sizer->Add(originalBugsBox, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    return FinishSettingsPage(page, sizer);
}

wxWindow* LauncherFrame::CreateGraphicsPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    CreatePageHeader(page, sizer, "Graphics", "Settings the chosen version doesn't have are greyed out.");

    auto* window = new wxStaticBoxSizer(wxVERTICAL, page, "Window");
    wxStaticBox* windowBox = window->GetStaticBox();
    auto* windowGrid = new wxFlexGridSizer(2, FromDIP(8), FromDIP(4));
    windowGrid->Add(new wxStaticText(windowBox, wxID_ANY, "Window &size:"), 0, wxALIGN_CENTER_VERTICAL);
    sizeChoice = new wxChoice(windowBox, wxID_ANY);
    // Item k - 1 stands for scale k: index 0 is 320 × 240 and index 1 is 640 × 480, so a selection
    // is one less than its scale.
    for (int k = 1; k <= kMaxScale; k++)
        sizeChoice->Append(wxString::Format(L"%d \u00D7 %d", 320 * k, 240 * k));
    sizeChoice->SetToolTip("The window's size when the game starts. Alt+Enter switches to full screen.");
    windowGrid->Add(sizeChoice, 0, wxALIGN_CENTER_VERTICAL);
    window->Add(windowGrid, 0, wxALL, FromDIP(8));
    sizer->Add(window, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));

    auto* picture = new wxStaticBoxSizer(wxVERTICAL, page, "Picture");
    wxStaticBox* pictureBox = picture->GetStaticBox();
    auto* pictureGrid = new wxFlexGridSizer(2, FromDIP(8), FromDIP(4));
    frameRateLabel = new wxStaticText(pictureBox, wxID_ANY, "&Frame rate:");
    pictureGrid->Add(frameRateLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* rateRow = new wxBoxSizer(wxHORIZONTAL);
    frameRateSpin = new wxSpinCtrl(pictureBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, kMinFrameRate, kMaxFrameRate, 8);
    // 64 wide, unless the toolkit's spin control needs more to draw its
    // buttons at all.
    frameRateSpin->SetInitialSize(wxSize(std::max(FromDIP(64), frameRateSpin->GetBestSize().GetWidth()), -1));
    frameRateSpin->SetToolTip("Frames a second while driving: 8 as in the original, 0 as fast as possible.");
    rateRow->Add(frameRateSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    frameRateUnit = new wxStaticText(pictureBox, wxID_ANY, "frames a second");
    rateRow->Add(frameRateUnit, 0, wxALIGN_CENTER_VERTICAL);
    pictureGrid->Add(rateRow, 0, wxALIGN_CENTER_VERTICAL);
    monitorLabel = new wxStaticText(pictureBox, wxID_ANY, "&Monitor:");
    pictureGrid->Add(monitorLabel, 0, wxALIGN_CENTER_VERTICAL);
    monitorChoice = new wxChoice(pictureBox, wxID_ANY);
    for (const char* name : {"Green", "Amber", "White"})
        monitorChoice->Append(name);
    monitorChoice->SetToolTip("The phosphor colour of the Hercules monochrome picture.");
    pictureGrid->Add(monitorChoice, 0, wxALIGN_CENTER_VERTICAL);
    picture->Add(pictureGrid, 0, wxALL, FromDIP(8));
    sizer->Add(picture, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

    return FinishSettingsPage(page, sizer);
}

// Opens page n for editing and keeps what Cancel needs to undo it: the keys page works on a copy
// of the keys, the others on the live controls with a snapshot taken beforehand.
void LauncherFrame::ShowSettingsPage(int n)
{
    // Opening the page already shown must not take a new snapshot, or Cancel would bring back the
    // edited values instead of the earlier ones.
    if (book->GetSelection() == n)
        return;
    // Cleared for the keys page too, so that CancelPage does not put back values left from an
    // earlier page.
    snapshot.clear();
    wxWindow* page = book->GetPage(n);
    if (n == kKeysPage) {
        editedKeys = currentKeys;
        RefreshKeyButtons();
    } else {
        SnapshotControls(snapshot, page);
    }
    book->ChangeSelection(n);
    FitToPage();
    EnablePageMenu(GetMenuBar(), false);
    // Relies on the page having a wxID_APPLY button; as the default button it is what Enter
    // presses.
    static_cast<wxButton*>(page->FindWindow(wxID_APPLY))->SetDefault();

    switch (n) {
    case kVersionPage: versionRadios[version]->SetFocus(); break;
    case kOptionsPage: (biosKeysBox->IsEnabled() ? biosKeysBox : originalBugsBox)->SetFocus(); break;
    case kGraphicsPage: sizeChoice->SetFocus(); break;
    default: keyButtons.front()->SetFocus(); break;
    }
}

// The shared way back from ApplyPage and CancelPage. RefreshStatus runs before FitToPage, so
// whatever it changes on the page counts in the fit.
void LauncherFrame::ShowMainPage()
{
    book->ChangeSelection(kMainPage);
    EnablePageMenu(GetMenuBar(), true);
    playButton->SetDefault();
    RefreshStatus();
    FitToPage();
    playButton->SetFocus();
}

// Commits a page by the way it was edited: the keys page's copy becomes the current keys and goes
// to the store, while the other pages are left to SaveSettings. With the main page showing there
// is nothing to apply.
void LauncherFrame::ApplyPage()
{
    const int shown = book->GetSelection();
    if (shown == kMainPage)
        return;
    if (shown == kKeysPage) {
        currentKeys = editedKeys;
        keys::SaveKeys(currentKeys, *services.store);
    } else {
        SaveSettings();
    }
    ShowMainPage();
}

// The keys page needs no undoing of its own, as its edits never reached currentKeys; editedKeys is
// overwritten when the page next opens.
void LauncherFrame::CancelPage()
{
    if (book->GetSelection() == kMainPage)
        return;
    RestoreControls(snapshot);
    // Setting a radio button by code sends no event, so SelectVersion has to be called by hand.
    // Say version 0 was in use and a click on button 2 made it 2: after the restore button 0 is on
    // while version is still 2, so SelectVersion(0) runs.
    for (unsigned i = 0; i < versionRadios.size(); i++)
        if (versionRadios[i]->GetValue() && i != version)
            SelectVersion(i);
    ShowMainPage();
}

// Returns true when Enter was turned into a press of the default button, and false when nothing
// was done with the key. Enter with a modifier, such as Alt+Enter, does not count.
bool LauncherFrame::PressDefaultButton(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.GetModifiers() != wxMOD_NONE)
        return false;
    // GTK lets a check box, a radio button or a list take Enter as a click;
    // only a focused button keeps it, as its own press.
    auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
    if (button == nullptr || !button->IsEnabled() || dynamic_cast<wxButton*>(wxWindow::FindFocus()) != nullptr)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return true;
}

void LauncherFrame::FitToPage()
{
    wxWindow* page = book->GetCurrentPage();
    // The best size is cached; without this a page whose labels have changed could be measured by
    // its old size.
    page->InvalidateBestSize();
    const wxSize best = page->GetBestSize();
    SetClientSize(PageWidth(this, page, book->GetSelection() == kKeysPage), best.GetHeight());
    // When the client size comes out unchanged no size event need follow, so the controls are laid
    // out explicitly.
    page->Layout();
}
