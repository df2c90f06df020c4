#include "key_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <utility>

#include "keys.h"

namespace keys {

namespace {

// Linux input codes 1 to 88 are the set-1 make codes of the same keys
// (Esc 1 up to F12 0x58), apart from 84 and 85, which set 1 has elsewhere
// and which have no name here either way.
constexpr unsigned kLastPlainInput = 88;
constexpr unsigned kHardwareOffset = 8;

// The grey keys that set 1 sends after an E0 prefix, by input code.
constexpr std::array<std::pair<unsigned, int>, 18> kExtendedInputs = {{
    {96, 0x1C},   // keypad Enter
    {97, 0x1D},   // right Ctrl
    {98, 0x35},   // keypad /
    {99, 0x37},   // Print Screen (SysRq)
    {100, 0x38},  // right Alt
    {102, 0x47},  // Home
    {103, 0x48},  // Up
    {104, 0x49},  // Page Up
    {105, 0x4B},  // Left
    {106, 0x4D},  // Right
    {107, 0x4F},  // End
    {108, 0x50},  // Down
    {109, 0x51},  // Page Down
    {110, 0x52},  // Insert
    {111, 0x53},  // Delete
    {125, 0x5B},  // left Windows key
    {126, 0x5C},  // right Windows key
    {127, 0x5D},  // menu key
}};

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

int ScanCodeFromHardware(unsigned hardwareKeycode)
{
    if (hardwareKeycode <= kHardwareOffset)
        return 0;
    const unsigned input = hardwareKeycode - kHardwareOffset;
    if (input <= kLastPlainInput)
        return input == 84 || input == 85 ? 0 : static_cast<int>(input);
    for (const auto& [from, scan] : kExtendedInputs)
        if (from == input)
            return kExtended | scan;
    return 0;
}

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
        code = ScanCodeFromHardware(event.GetRawKeyFlags());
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
