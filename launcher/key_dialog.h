#pragma once

#include <wx/string.h>

class wxDialog;
class wxKeyEvent;
class wxStaticText;
class wxWindow;

#include "key_scan.h"

namespace keys {

// Asks for the new key of one action in a modal dialog: a usable key code
// (modifiers included), 0 for "No key", or -1 when cancelled.
int AskKey(wxWindow* parent, const wxString& label);

// The dialog's key hook: every key press ends here. It either ends the
// dialog (result set, or left at -1 for Esc), or shows in message why the
// key cannot be used, or waits (a modifier alone).
void OnAskKeyCharHook(wxDialog* dialog, wxStaticText* message, int* result, wxKeyEvent& event);

}  // namespace keys
