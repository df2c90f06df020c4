#pragma once

// Builds the launcher's main window over a folder of its own, with the
// settings file, the game start, the key dialog and the link opener in the
// test's hands, and answers its modal boxes: what the window tests of
// every system share. Letting the window's events run is each system's
// own (window_harness_gtk.cpp, window_harness_win.cpp).

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "launcher_frame.h"
#include "settings.h"

// The frame with its working state open to the tests.
class TestFrame : public LauncherFrame {
public:
    using LauncherFrame::alwaysOnTop;
    using LauncherFrame::biosKeysBox;
    using LauncherFrame::book;
    using LauncherFrame::currentKeys;
    using LauncherFrame::editedKeys;
    using LauncherFrame::folderText;
    using LauncherFrame::frameRateSpin;
    using LauncherFrame::keyButtons;
    using LauncherFrame::LauncherFrame;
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

// A launcher folder called name in a temporary folder, holding the named
// game programs (empty files: the launcher only looks for them), and a
// settings file of the given text.
class Launcher {
public:
    explicit Launcher(const std::vector<std::string>& programs, const std::string& settings = "",
                      const std::string& name = "launcher");
    ~Launcher();

    // The services the window is built with: its settings file, a game
    // start and a key dialog that record what they are asked and answer as
    // the test says, and a link opener that records the links.
    LauncherServices Services();
    // The main window, built as the program builds it, with Services() or
    // the services given; closed and deleted with this object unless a
    // test closed it already.
    TestFrame* Open() { return Open(Services()); }
    TestFrame* Open(const LauncherServices& services);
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
    // Null once the frame is deleted: a test may close it (as a game start
    // does) and let the deletion run before this object goes.
    wxWeakRef<TestFrame> frame_;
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

// An About box answer: counts it, checks its title, icon and version, and
// closes it with OK.
ModalAnswers::Answer AnswerAbout(int* shown);

// Clicks a button, or chooses a menu command.
void Click(wxWindow* button);
void Command(wxFrame* frame, int id);
// Lets pending events run: every event the window system and the GUI have
// for the launcher, until none is left.
void Pump();
// Lets events run until done holds, for at most ms milliseconds; whether
// it came to hold.
bool PumpUntil(const std::function<bool()>& done, int ms);

std::string S(const wxString& text);
wxString W(const std::string& text);

// The first descendant of window of type T for which accept holds.
template <class T>
T* FindChild(
    wxWindow* window, const std::function<bool(T*)>& accept = [](T*) { return true; })
{
    for (wxWindow* child : window->GetChildren()) {
        if (T* hit = dynamic_cast<T*>(child); hit != nullptr && accept(hit))
            return hit;
        if (T* deeper = FindChild<T>(child, accept))
            return deeper;
    }
    return nullptr;
}
