#include "key_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "keys.h"

namespace keys {

namespace {

constexpr const char* kCantUse = "The game can't use that key.";

// Shift, Ctrl, Alt and the Windows keys on their own wait for the key that
// goes with them. The right Alt of many layouts (AltGr) reaches us as a key
// of its own rather than as Alt, so the scan code is asked as well.
bool IsModifierKey(int keyCode, int code)
{
    switch (keyCode) {
    case WXK_SHIFT:
    case WXK_ALT:
    case WXK_CONTROL:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU:
        return true;
    default:
        break;
    }
    const int s = code & 0x7F;
    if (s == 0x1D || s == 0x2A || s == 0x36 || s == 0x38)
        return true;
    return (code & kExtended) && (s == 0x5B || s == 0x5C || s == 0x5D);
}

// The dialog fits its contents but is never narrower than 380.
void FitDialog(wxDialog* dialog)
{
    dialog->Layout();
    dialog->Fit();
    const wxSize size = dialog->GetSize();
    dialog->SetSize(std::max(size.GetWidth(), dialog->FromDIP(380)), size.GetHeight());
}

void ShowMessage(wxDialog* dialog, wxStaticText* message, const wxString& text)
{
    message->SetLabel(text);
    const wxSize before = dialog->GetSize();
    FitDialog(dialog);
    if (dialog->GetSize() != before)
        dialog->CentreOnParent();
}

}  // namespace

void OnAskKeyCharHook(wxDialog* dialog, wxStaticText* message, int* result, wxKeyEvent& event)
{
    const int keyCode = event.GetKeyCode();
    const int held = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT | wxMOD_META);
    if (keyCode == WXK_ESCAPE && held == 0) {
        dialog->EndModal(wxID_CANCEL);
        return;
    }
    if (keyCode == WXK_PAUSE || keyCode == WXK_PRINT || keyCode == WXK_SNAPSHOT) {
        ShowMessage(dialog, message, kCantUse);
        return;
    }
    int code = 0x45;  // Num Lock is judged (and refused) as the lock key it is
    if (keyCode != WXK_NUMLOCK) {
        code = ScanCodeFromRawFlags(event.GetRawKeyFlags());
        if (IsModifierKey(keyCode, code))
            return;
        if (BaseKeyName(code) == nullptr) {
            ShowMessage(dialog, message, kCantUse);
            return;
        }
        if (event.ShiftDown()) code |= kShift;
        if (event.ControlDown()) code |= kCtrl;
        if (event.AltDown()) code |= kAlt;
    }
    const char* reason = RefusalReason(code);
    if (*reason != '\0') {
        ShowMessage(dialog, message, KeyLabel(code) + ": " + reason);
        return;
    }
    *result = code;
    dialog->EndModal(wxID_OK);
}

int AskKey(wxWindow* parent, const wxString& label)
{
    int result = -1;
    wxDialog dialog(parent, wxID_ANY, "Press new key");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(&dialog, wxID_ANY, "Press the new key for " + label + ".");
    title->SetFont(dialog.GetFont().Bold());
    sizer->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, dialog.FromDIP(12));
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Shift, Ctrl or Alt can be held with it. Esc cancels."), 0,
               wxLEFT | wxRIGHT | wxTOP, dialog.FromDIP(6));
    auto* message = new wxStaticText(&dialog, wxID_ANY, wxEmptyString);
    message->SetForegroundColour(*wxRED);
    sizer->Add(message, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, dialog.FromDIP(6));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* noKey = new wxButton(&dialog, wxID_ANY, "&No key");
    noKey->SetToolTip("Leave this action without a key.");
    buttons->Add(noKey, 0);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL), 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, dialog.FromDIP(12));
    dialog.SetSizer(sizer);
    FitDialog(&dialog);
    dialog.CentreOnParent();

    noKey->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        result = 0;
        dialog.EndModal(wxID_OK);
    });
    // Every key stops here, so no key can press a button.
    dialog.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) { OnAskKeyCharHook(&dialog, message, &result, event); });
    dialog.ShowModal();
    return result;
}

}  // namespace keys
