#include "window_harness.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "run_command.h"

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

ModalAnswers::Answer AnswerAbout(int* shown)
{
    return [shown](wxDialog* dialog) {
        (*shown)++;
        EXPECT_EQ(S(dialog->GetTitle()), "About Velkaromba");
        EXPECT_NE(FindChild<wxStaticBitmap>(dialog), nullptr);
        return wxID_OK;
    };
}

GtkWidget* BarItem(wxMenuBar* bar, const char* label)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(bar->GetHandle()));
    GtkWidget* hit = nullptr;
    for (GList* c = children; c != nullptr; c = c->next)
        if (GTK_IS_MENU_ITEM(c->data) && std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(c->data))) == label)
            hit = GTK_WIDGET(c->data);
    g_list_free(children);
    return hit;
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

namespace {

// Whether anything waits to be handled: an event the X server has sent,
// one GTK or the GUI library has queued.
bool EventsPending() { return gtk_events_pending() || wxTheApp->HasPendingEvents(); }

}  // namespace

void Pump()
{
    // A round trip to the X server brings in every event it has for the
    // launcher: xdotool waits for the server to take its input before it
    // ends. Handling them may ask the server for more (a window mapped, the
    // focus given), so another round trip follows until one brings nothing;
    // a bound keeps a window that keeps changing from holding the test.
    GdkDisplay* display = gdk_display_get_default();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        gdk_display_sync(display);
        if (!EventsPending())
            break;
        while (EventsPending() && std::chrono::steady_clock::now() < give_up)
            wxYield();
        if (std::chrono::steady_clock::now() >= give_up)
            break;
    }
    wxTheApp->ProcessIdle();
}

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

void PlayerInput::SetUp()
{
    if (!on_path("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
}

namespace {

void Xdotool(const std::string& arguments)
{
    const command_result r = run_command("xdotool " + arguments + " 2>&1");
    EXPECT_TRUE(r.exited && r.status == 0) << "xdotool " << arguments << ": " << r.output;
    Pump();
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

void GiveFocus(wxTopLevelWindow* window)
{
    window->Show();
    window->Raise();
    Pump();
    // Without a window manager GTK hands the focus over itself.
    gtk_window_present_with_time(GTK_WINDOW(window->GetHandle()), GDK_CURRENT_TIME);
    EXPECT_TRUE(PumpUntil([window] { return window->IsActive(); }, 5000))
        << S(window->GetTitle()) << " did not get the focus";
}

void PlayerKeys(const std::string& keys)
{
    Xdotool("key --delay 12 " + keys);
}

void PlayerType(const std::string& text)
{
    Xdotool("type --delay 1 " + Quoted(text));
}

void PlayerClick(wxPoint screen)
{
    Xdotool(wxString::Format("mousemove %d %d click 1", screen.x, screen.y).ToStdString());
}

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    const std::string path = dir_.path() + "/stderr";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = dup(2);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture()
{
    Text();
}

std::string StderrCapture::Text()
{
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    const bytes b = read_file(dir_.path() + "/stderr");
    return std::string(b.begin(), b.end());
}

ModalAnswers::Answer WhileShown(std::function<void(wxDialog*)> run)
{
    return [run](wxDialog* dialog) {
        dialog->CallAfter([dialog, run] {
            GiveFocus(dialog);
            run(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << S(dialog->GetTitle()) << " was left open";
                dialog->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;  // the dialog shows itself
    };
}
