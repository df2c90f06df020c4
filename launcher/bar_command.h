#pragma once

class LauncherFrame;
class wxKeyEvent;
class wxMenuBar;

// The About command placed directly on the menu bar, which the library
// offers no item for: the native menu bar gets it. One source per system
// (bar_command_gtk.cpp, bar_command_win.cpp).

// Appends the command to the frame's menu bar; false when there is no
// native bar to put it in (the caller then adds an ordinary menu).
bool AppendBarCommand(wxMenuBar* bar, LauncherFrame* frame);

// Alt and a letter open the menu-bar item that has that letter as its
// mnemonic; false when the key is not such a letter or the system's own
// menu bar handles it.
bool OpenBarItemByLetter(wxMenuBar* bar, const wxKeyEvent& event);
