#pragma once

// Builds the launcher's main window over a folder of its own, with the
// settings file, the game start, the key dialog and the link opener in the
// test's hands, and answers its modal boxes.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_folder.h"
#include "launcher_frame.h"
#include "settings.h"

class wxMenuBar;

// The frame with its working state open to the tests.
class TestFrame : public LauncherFrame {
public:
    using LauncherFrame::LauncherFrame;
    using LauncherFrame::alwaysOnTop;
    using LauncherFrame::biosKeysBox;
    using LauncherFrame::book;
    using LauncherFrame::currentKeys;
    using LauncherFrame::editedKeys;
    using LauncherFrame::folderText;
    using LauncherFrame::frameRateSpin;
    using LauncherFrame::keyButtons;
    using LauncherFrame::monitorChoice;
    using LauncherFrame::originalBugsBox;
    using LauncherFrame::playButton;
    using LauncherFrame::sizeChoice;
    using LauncherFrame::statusIcon;
    using LauncherFrame::statusText;
    using LauncherFrame::version;
    using LauncherFrame::versionLabels;
    using LauncherFrame::versionRadios;
};

struct LaunchCall {
    std::string program;
    LaunchOptions options;
    std::string folder;
};

// A launcher folder holding the named game programs (empty files: the
// launcher only looks for them), and a settings file of the given text.
class Launcher {
public:
    explicit Launcher(const std::vector<std::string>& programs, const std::string& settings = "");
    ~Launcher();

    // The main window, built as the program builds it; closed and deleted
    // with this object unless a test closed it already.
    TestFrame* Open();
    std::string SettingsText() const;

    TempDir dir;
    std::string folder;  // the launcher's folder
    std::unique_ptr<SettingsStore> store;
    std::deque<int> keyAnswers;  // what the key dialog answers, in turn
    std::vector<std::string> askedKeys;
    std::vector<LaunchCall> launches;
    bool launchSucceeds = true;
    std::vector<std::string> openedLinks;

private:
    TestFrame* frame_ = nullptr;
};

// Answers the modal dialogs shown while it lives, in order, with the
// given functions instead of showing them; a dialog beyond them, or an
// answer left over, fails the test.
class ModalAnswers : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;
    explicit ModalAnswers(std::vector<Answer> answers);
    ~ModalAnswers() override;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<Answer> answers_;
};

// A message box answer that records the box's text and caption.
ModalAnswers::Answer AnswerBox(int id, wxString* message = nullptr, wxString* caption = nullptr);

// An About box answer: counts it and closes it with OK.
ModalAnswers::Answer AnswerAbout(int* shown);

// An item of the GTK menu bar by its label, underline included ("_File").
GtkWidget* BarItem(wxMenuBar* bar, const char* label);

// Clicks a button, chooses a menu command, or lets pending events run:
// every event the X server and the GUI have for the launcher, until none
// is left.
void Click(wxWindow* button);
void Command(wxFrame* frame, int id);
void Pump();
// Lets events run until done holds, for at most ms milliseconds; whether
// it came to hold.
bool PumpUntil(const std::function<bool()>& done, int ms);

std::string S(const wxString& text);
wxString W(const std::string& text);

// The first descendant of window of type T for which accept holds.
template <class T>
T* FindChild(wxWindow* window, const std::function<bool(T*)>& accept = [](T*) { return true; })
{
    for (wxWindow* child : window->GetChildren()) {
        if (T* hit = dynamic_cast<T*>(child); hit != nullptr && accept(hit))
            return hit;
        if (T* deeper = FindChild<T>(child, accept))
            return deeper;
    }
    return nullptr;
}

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
