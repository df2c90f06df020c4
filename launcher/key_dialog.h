#pragma once

#include <wx/string.h>

class wxDialog;
class wxKeyEvent;
class wxStaticText;
class wxWindow;

namespace keys {

// The launcher's key code (set-1 make code, 0x100 for an E0 key) of a key
// known by its X11/GTK hardware keycode, which is the Linux input code + 8;
// 0 for a key the set-1 keyboard does not have.
int ScanCodeFromHardware(unsigned hardwareKeycode);

// Asks for the new key of one action in a modal dialog: a usable key code
// (modifiers included), 0 for "No key", or -1 when cancelled.
int AskKey(wxWindow* parent, const wxString& label);

// The dialog's key hook: every key press ends here. It either ends the
// dialog (result set, or left at -1 for Esc), or shows in message why the
// key cannot be used, or waits (a modifier alone).
void OnAskKeyCharHook(wxDialog* dialog, wxStaticText* message, int* result, wxKeyEvent& event);

}  // namespace keys
