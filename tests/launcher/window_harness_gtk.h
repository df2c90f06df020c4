#pragma once

// What the window tests add where the launcher's window is GTK's on an X
// server: its menu bar's items, the player's own keyboard and pointer, and
// what the libraries print.

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixture_files.h"
#include "window_harness.h"

class wxMenuBar;

// An item of the GTK menu bar by its label, underline included ("_File").
GtkWidget* BarItem(wxMenuBar* bar, const char* label);

// The player's own keyboard and pointer: real X input, sent by xdotool
// through the X server's test extension, reaches whichever window has the
// input focus, exactly as typed keys and clicks do. Every call lets the
// events run before it returns.
class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override;
};

// Shows the window, raises it and gives it the keyboard focus.
void GiveFocus(wxTopLevelWindow* window);
// Presses keys as xdotool names them, one after the other ("alt+f p").
void PlayerKeys(const std::string& keys);
// Types text into the focused control.
void PlayerType(const std::string& text);
// Moves the pointer to a point on the screen and clicks the left button.
void PlayerClick(wxPoint screen);

// What GTK and the other libraries print on the error stream while this
// lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Everything written so far; ends the capture.
    std::string Text();

private:
    TempDir dir_;
    int saved_ = -1;
};

// A dialog left to show for real: run is called once it is on the screen
// and has the focus, and must close it.
ModalAnswers::Answer WhileShown(std::function<void(wxDialog*)> run);
