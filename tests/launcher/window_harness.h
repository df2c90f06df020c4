#pragma once

// Builds the launcher's main window over a folder of its own, with the
// settings file, the game start, the key dialog and the link opener in the
// test's hands, and answers its modal boxes.

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_folder.h"
#include "launcher_frame.h"
#include "settings.h"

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

// Clicks a button, chooses a menu command, or lets pending events run.
void Click(wxWindow* button);
void Command(wxFrame* frame, int id);
void Pump();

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
