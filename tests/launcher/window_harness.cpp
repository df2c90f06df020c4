/*
 * Gives window tests a launcher frame on a folder and settings of its own, with substitutes for
 * what would leave the process. Starting a game, asking for a key and opening a link only record
 * their arguments in the Launcher and answer from values the test has set. Modal dialogs are
 * answered from a queue instead of being shown, while clicks and menu commands are sent straight
 * to the window as events. After such an event, a test pumps the event loop until its condition
 * holds or time runs out.
 */
#include "window_harness.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "plat_path.h"

namespace fs = std::filesystem;

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

namespace {

// The path of name in folder, with the system's separator between them.
std::string InFolder(const std::string& folder, const std::string& name)
{
    return plat_utf8(plat_path(folder) / plat_path(name));
}

}  // namespace

// The folder is built from dir's path, so dir must be declared before folder in the class. Each
// program is an empty file; with empty settings no settings file is written, though its directory
// is still made.
Launcher::Launcher(const std::vector<std::string>& programs, const std::string& settings, const std::string& name)
    : folder(InFolder(dir.path(), name))
{
    fs::create_directories(plat_path(folder));
    for (const std::string& program : programs)
        dir.write(name + "/" + program, "");
    if (!settings.empty())
        dir.write("config/settings.ini", settings);
    const std::string config = InFolder(dir.path(), "config");
    fs::create_directories(plat_path(config));
    store = std::make_unique<SettingsStore>(W(config));
}

// Destroy only schedules a top-level window for deletion, and the idle pass then deletes it. That
// must happen here, while the store and the members the services capture through this still exist.
Launcher::~Launcher()
{
    if (TestFrame* frame = frame_.get(); frame != nullptr && !wxTheApp->IsScheduledForDestruction(frame))
        frame->Destroy();
    wxTheApp->ProcessIdle();
}

LauncherServices Launcher::Services()
{
    LauncherServices services;
    services.folder = W(folder);
    services.store = store.get();
    services.launch = [this](const GameVersion& version, const LaunchOptions& options, wxString* error,
                             const wxString& at) {
        // Recorded before the outcome is decided, so failed starts are listed too.
        launches.push_back({version.program, options, S(at)});
        if (!launchSucceeds)
            *error = wxString::Format("Couldn't start %s.\n\nNo such file or directory", version.program);
        return launchSucceeds;
    };
    services.askKey = [this](wxWindow*, const wxString& label) {
        askedKeys.push_back(S(label));
        if (keyAnswers.empty()) {
            ADD_FAILURE() << "the key dialog was not expected for " << S(label);
            return -1;
        }
        const int code = keyAnswers.front();
        keyAnswers.pop_front();
        return code;
    };
    services.openLink = [this](const wxString& url) {
        openedLinks.push_back(S(url));
        return true;
    };
    return services;
}

TestFrame* Launcher::Open(const LauncherServices& services)
{
    auto* frame = new TestFrame(services);
    frame_ = frame;
    return frame;
}

std::string Launcher::SettingsText() const
{
    const bytes b = read_file(dir.path() + "/config/settings.ini");
    return std::string(b.begin(), b.end());
}

ModalAnswers::ModalAnswers(std::vector<Answer> answers) : answers_(answers.begin(), answers.end())
{
    Register();
}

// Unregisters first, then fails the test if an expected dialog never came up.
ModalAnswers::~ModalAnswers()
{
    Unregister();
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected dialogs were not shown";
}

int ModalAnswers::Enter(wxDialog* dialog)
{
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog \"" << S(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    Answer answer = answers_.front();
    // Removed before it is called, so a dialog opened from within the answer takes the next one in
    // the queue.
    answers_.pop_front();
    return answer(dialog);
}

// The pointers are copied into the answer, so the strings must outlive it; either may be null. A
// dialog of another type fails the test but still gets id, so the caller carries on.
ModalAnswers::Answer AnswerBox(int id, wxString* message, wxString* caption)
{
    return [=](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        EXPECT_NE(box, nullptr) << "not a message box: " << S(dialog->GetTitle());
        if (box != nullptr && message != nullptr) *message = box->GetMessage();
        if (box != nullptr && caption != nullptr) *caption = box->GetCaption();
        return id;
    };
}

ModalAnswers::Answer AnswerAbout(int* shown)
{
    return [shown](wxDialog* dialog) {
        (*shown)++;
        EXPECT_EQ(S(dialog->GetTitle()), "About Velkaromba");
        EXPECT_NE(FindChild<wxStaticBitmap>(dialog), nullptr);
        // The version the program files carry too.
        EXPECT_NE(FindChild<wxStaticText>(dialog, [](wxStaticText* t) { return S(t->GetLabel()) == "Velkaromba 1.2.0"; }),
                  nullptr);
        return wxID_OK;
    };
}

void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void Command(wxFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

// The condition is tested after each pump and before the deadline, so even 0 ms gives it one try.
// A condition that is never true, with 100, simply pumps events for about 100 ms and returns
// false.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Pump();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
