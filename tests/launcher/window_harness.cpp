#include "window_harness.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

Launcher::Launcher(const std::vector<std::string>& programs, const std::string& settings)
    : folder(dir.path() + "/launcher")
{
    fs::create_directories(folder);
    for (const std::string& program : programs)
        dir.write("launcher/" + program, "");
    if (!settings.empty())
        dir.write("config/settings.ini", settings);
    fs::create_directories(dir.path() + "/config");
    store = std::make_unique<SettingsStore>(W(dir.path() + "/config"));
}

Launcher::~Launcher()
{
    if (frame_ != nullptr && !wxTheApp->IsScheduledForDestruction(frame_))
        frame_->Destroy();
    wxTheApp->ProcessIdle();
}

TestFrame* Launcher::Open()
{
    LauncherServices services;
    services.folder = W(folder);
    services.store = store.get();
    services.launch = [this](const GameVersion& version, const LaunchOptions& options, wxString* error,
                             const wxString& at) {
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
    frame_ = new TestFrame(services);
    return frame_;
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
    answers_.pop_front();
    return answer(dialog);
}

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

void Pump()
{
    for (int i = 0; i < 20; i++) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
