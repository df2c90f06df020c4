/*
 * Checks the launcher's key dialog and the key bindings page that asks for keys. Presses reach the
 * dialog in two ways: AskWithKeys builds wxKeyEvent objects carrying a hardware keycode and hands
 * them to the modal dialog, while the last test sends keystrokes through PlayerKeys. AskKey blocks
 * until the dialog closes, so whatever acts on the dialog has to be queued or registered before
 * the call. The page test feeds codes in through launcher.keyAnswers and follows them from
 * editedKeys to currentKeys and the settings text.
 */
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include "key_dialog.h"
#include "window_harness_gtk.h"

namespace {

// X11/GTK hardware keycodes: the Linux input code + 8.
// clang-format off
enum : unsigned {
    kHwEsc = 9, kHwW = 25, kHwTab = 23, kHwEnter = 36, kHwA = 38, kHwShiftL = 50, kHwSpace = 65,
    kHwCapsLock = 66, kHwNumLock = 77, kHwKeypad8 = 80, kHwKeypadEnter = 104, kHwRightCtrl = 105,
    kHwPrint = 107, kHwHome = 110, kHwUp = 111, kHwPause = 127, kHwWinL = 133, kHwF13 = 191,
};
// clang-format on

struct Press {
    int keyCode;
    unsigned hardware;
    int modifiers;  // wxMOD_* bits
};

struct Outcome {
    // Starts at -2, which is none of the results the tests expect: -1 for cancelled, 0 for no key,
    // or a key code.
    int result = -2;
    // A press that closes the dialog adds no entry, so an empty list after one press means that
    // this press closed it.
    std::vector<std::string> messages;  // the red line after each press
};

// Finds the line by its colour alone, so the message must keep exactly *wxRED as its foreground
// for the tests to see it.
wxStaticText* MessageLine(wxDialog* dialog)
{
    return FindChild<wxStaticText>(dialog, [](wxStaticText* t) { return t->GetForegroundColour() == *wxRED; });
}

// Goes through the application's top-level windows and returns the first dialog that is in a modal
// loop, or null when there is none.
wxDialog* ModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d != nullptr && d->IsModal())
            return d;
    return nullptr;
}

// Runs the real dialog, presses the keys in turn while it is open, and
// cancels it with Esc if it is still open after them.
Outcome AskWithKeys(const std::vector<Press>& presses, std::function<void(wxDialog*)> last = nullptr)
{
    Outcome out;
    // Queued before AskKey, because that call returns only once the dialog is closed; the modal
    // loop runs this function while the dialog is up.
    wxTheApp->CallAfter([&] {
        wxDialog* dialog = ModalDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(S(dialog->GetTitle()), "Press new key");
        for (const Press& p : presses) {
            wxKeyEvent event(wxEVT_CHAR_HOOK);
            event.SetEventObject(dialog);
            event.m_keyCode = p.keyCode;
            // On GTK the raw flags hold the hardware keycode, the number that ScanCodeFromHardware
            // turns into a set one code.
            event.m_rawFlags = p.hardware;
            event.SetShiftDown(p.modifiers & wxMOD_SHIFT);
            event.SetControlDown(p.modifiers & wxMOD_CONTROL);
            event.SetAltDown(p.modifiers & wxMOD_ALT);
            dialog->GetEventHandler()->ProcessEvent(event);
            // The press has ended the modal loop, so no further press, message or EndModal may
            // follow.
            if (!dialog->IsModal())
                return;
            out.messages.push_back(S(MessageLine(dialog)->GetLabel()));
        }
        // A function passed as last takes the place of the cancel, so it has to close the dialog
        // itself or AskKey would keep waiting.
        if (last)
            last(dialog);
        else
            dialog->EndModal(wxID_CANCEL);
    });
    out.result = keys::AskKey(nullptr, "Brake");
    return out;
}

}  // namespace

TEST(LauncherKeyDialog, HardwareKeycodesMapToSetOneCodes)
{
    // Esc is 9 - 8 = 1 and A is 38 - 8 = 30 = 0x1E, so for these the input code is already the set
    // one code. Up is 111 - 8 = 103 = 0x67 but must give 0x148, where 0x100 marks an extended key,
    // so subtracting 8 is not enough for it.
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwEsc), 0x01);
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwA), 0x1E);
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwUp), 0x148);
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwKeypadEnter), 0x11C);
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwKeypad8), 0x48);
    EXPECT_EQ(keys::ScanCodeFromHardware(88 + 8), 0x58);    // F12
    EXPECT_EQ(keys::ScanCodeFromHardware(111 + 8), 0x153);  // Delete
    // Keycodes without a usable scan code give 0. The last two lie below the offset of 8, where an
    // unsigned subtraction would wrap round to a huge number.
    EXPECT_EQ(keys::ScanCodeFromHardware(kHwF13), 0);
    EXPECT_EQ(keys::ScanCodeFromHardware(84 + 8), 0);
    EXPECT_EQ(keys::ScanCodeFromHardware(0), 0);
    EXPECT_EQ(keys::ScanCodeFromHardware(5), 0);
}

TEST(LauncherKeyDialog, AcceptsRefusesAndIgnoresKeys)
{
    const std::string cantUse = "The game can't use that key.";
    struct Case {
        const char* what;
        Press press;
        // An accepted key gives its scan code plus modifier bits: Shift+A is 0x1000 + 0x1E =
        // 0x101E, and Ctrl+Alt+W is 0x2000 + 0x4000 + 0x11 = 0x6011.
        int result;           // -1: still open after the press, then cancelled
        std::string message;  // the red line when it stays open
    };
    // clang-format off
    const Case cases[] = {
        {"Esc cancels", {WXK_ESCAPE, kHwEsc, 0}, -1, "(closed)"},
        {"Shift+Esc", {WXK_ESCAPE, kHwEsc, wxMOD_SHIFT}, -1,
         "Shift+Esc: Esc keeps its job in the game (leave the drive)."},
        {"Shift alone", {WXK_SHIFT, kHwShiftL, wxMOD_SHIFT}, -1, ""},
        {"Right Ctrl alone", {WXK_CONTROL, kHwRightCtrl, wxMOD_CONTROL}, -1, ""},
        {"Windows key alone", {WXK_WINDOWS_LEFT, kHwWinL, 0}, -1, ""},
        {"Shift+A", {'A', kHwA, wxMOD_SHIFT}, 0x101E, ""},
        {"Ctrl+Alt+W", {'W', kHwW, wxMOD_CONTROL | wxMOD_ALT}, 0x6011, ""},
        {"Up", {WXK_UP, kHwUp, 0}, 0x148, ""},
        {"Tab", {WXK_TAB, kHwTab, 0}, 0x0F, ""},
        {"Space", {WXK_SPACE, kHwSpace, 0}, 0x39, ""},
        {"Enter", {WXK_RETURN, kHwEnter, 0}, -1, "Enter: Enter keeps its job in the game."},
        {"Keypad Enter", {WXK_NUMPAD_ENTER, kHwKeypadEnter, 0}, -1,
         "Keypad Enter: Enter keeps its job in the game."},
        {"Num Lock", {WXK_NUMLOCK, kHwNumLock, 0}, -1, "Num Lock: The lock keys can't be used."},
        {"Caps Lock", {WXK_CAPITAL, kHwCapsLock, 0}, -1, "Caps Lock: The lock keys can't be used."},
        {"Pause", {WXK_PAUSE, kHwPause, 0}, -1, cantUse},
        {"Print Screen", {WXK_PRINT, kHwPrint, 0}, -1, cantUse},
        {"F13", {WXK_F13, kHwF13, 0}, -1, cantUse},
        {"Keypad 8", {WXK_NUMPAD8, kHwKeypad8, 0}, -1,
         "Keypad 8: The keypad's digits keep their job: accelerate, brake, steer and, on the Amiga, fire."},
        {"Home", {WXK_HOME, kHwHome, 0}, -1,
         "Home: Home, Page Up, End and Page Down keep their job: driving diagonally."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = AskWithKeys({c.press});
        EXPECT_EQ(out.result, c.result);
        // Esc and a refused key both end in -1, so the result can't tell them apart, but the
        // number of messages does. A modifier pressed alone also leaves the dialog open, with one
        // message that is empty.
        if (c.message == "(closed)") {
            EXPECT_TRUE(out.messages.empty());
        } else if (c.result == -1) {
            ASSERT_EQ(out.messages.size(), 1u);
            EXPECT_EQ(out.messages[0], c.message);
        }
    }
}

TEST(LauncherKeyDialog, ANewRefusalReplacesTheLineAndNoKeyGivesZero)
{
    const Outcome out = AskWithKeys({{WXK_PAUSE, kHwPause, 0}, {WXK_RETURN, kHwEnter, 0}},
                                    [](wxDialog* dialog) {
                                        Click(FindChild<wxButton>(dialog, [](wxButton* b) {
                                            // GetLabel keeps the mnemonic's ampersand, so the text
                                            // compared must have it too.
                                            return b->GetLabel() == "&No key";
                                        }));
                                    });
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0], "The game can't use that key.");
    EXPECT_EQ(out.messages[1], "Enter: Enter keeps its job in the game.");
    EXPECT_EQ(out.result, 0);
}

TEST(LauncherKeyPage, ConflictsAreAskedAndANoLeavesEverythingAsItWas)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    Command(frame, ID_KEYS_PAGE);
    EXPECT_GE(frame->GetClientSize().GetWidth(), frame->FromDIP(780));
    const keys::KeyCodes defaults = keys::DefaultCodes();
    EXPECT_EQ(S(frame->keyButtons[11]->GetLabel()), "Ctrl+S");
    EXPECT_FALSE(frame->keyButtons[0]->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);

    // Brake onto Up, the key of Accelerate: No changes nothing.
    wxString question, caption;
    // One code for each of the two clicks on Brake: the first is answered with No, the second with
    // Yes.
    launcher.keyAnswers = {0x148, 0x148};
    {
        ModalAnswers answers({AnswerBox(wxID_NO, &question, &caption)});
        Click(frame->keyButtons[1]);
    }
    EXPECT_EQ(S(caption), "Key bindings");
    EXPECT_EQ(S(question), "Up is already the key for Accelerate.\n\n"
                           "Use it for Brake instead? Accelerate will have no key.");
    EXPECT_EQ(frame->editedKeys, defaults);
    {
        ModalAnswers answers({AnswerBox(wxID_YES)});
        Click(frame->keyButtons[1]);
    }
    // Yes moves the key instead of sharing it: Accelerate drops to 0, which its button shows as
    // (none).
    EXPECT_EQ(frame->editedKeys[0], 0);
    EXPECT_EQ(frame->editedKeys[1], 0x148);
    EXPECT_EQ(S(frame->keyButtons[0]->GetLabel()), "(none)");
    EXPECT_EQ(S(frame->keyButtons[1]->GetLabel()), "Up");
    EXPECT_EQ(frame->keyButtons[1]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    // Music (Amiga) onto A, the key of Shift up (DOS): no question.
    launcher.keyAnswers = {0x1E};
    Click(frame->keyButtons[14]);
    EXPECT_EQ(frame->editedKeys[4], 0x1E);
    EXPECT_EQ(frame->editedKeys[14], 0x1E);

    // Pause (both) onto A asks twice; Yes then No leaves both where they were.
    const keys::KeyCodes before = frame->editedKeys;
    wxString first, second;
    launcher.keyAnswers = {0x1E, 0x1E};
    {
        // The questions come in table order, action 4 and then 14. The first Yes must not take A
        // from Shift up for good while the second question can still be refused.
        ModalAnswers answers({AnswerBox(wxID_YES, &first), AnswerBox(wxID_NO, &second)});
        Click(frame->keyButtons[7]);
    }
    EXPECT_NE(S(first).find("for Shift up."), std::string::npos);
    EXPECT_NE(S(second).find("for Music on / off."), std::string::npos);
    EXPECT_EQ(frame->editedKeys, before);
    EXPECT_EQ(S(frame->keyButtons[4]->GetLabel()), "A");
    {
        ModalAnswers answers({AnswerBox(wxID_YES), AnswerBox(wxID_YES)});
        Click(frame->keyButtons[7]);
    }
    EXPECT_EQ(frame->editedKeys[4], 0);
    EXPECT_EQ(frame->editedKeys[14], 0);
    EXPECT_EQ(frame->editedKeys[7], 0x1E);

    // Cancel drops the edits; Apply writes all sixteen.
    Click(frame->book->GetCurrentPage()->FindWindow(wxID_CANCEL));
    // editedKeys is the page's working copy and currentKeys the applied set. Cancel leaves the
    // applied set alone, and opening the page again starts from it.
    EXPECT_EQ(frame->currentKeys, defaults);
    EXPECT_EQ(launcher.SettingsText().find("[Keys]"), std::string::npos);
    Command(frame, ID_KEYS_PAGE);
    EXPECT_EQ(frame->editedKeys, defaults);
    launcher.keyAnswers = {0};  // No key
    Click(frame->keyButtons[8]);
    Click(frame->book->GetCurrentPage()->FindWindow(wxID_APPLY));
    EXPECT_EQ(frame->currentKeys[8], 0);
    const std::string text = launcher.SettingsText();
    // Codes are stored in decimal: 0x148 is 256 + 72 = 328 and 0x150 is 256 + 80 = 336.
    EXPECT_NE(text.find("[Keys]\naccelerate=328\nbrake=336\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gearbox=0\n"), std::string::npos) << text;
    EXPECT_EQ(launcher.askedKeys.back(), "Gear box always shown");
}

TEST_F(PlayerInput, TheKeyDialogKeepsItsWidthAndStaysCentred)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    const wxPoint middle = frame->GetScreenRect().GetPosition() + frame->GetSize() / 2;
    auto centre = [](wxDialog* dialog) { return dialog->GetScreenRect().GetPosition() + dialog->GetSize() / 2; };
    int result = -2;
    {
        ModalAnswers answers({WhileShown([&](wxDialog* dialog) {
            // The least width, in pixels scaled to the display. The short message must not shrink
            // the dialog below it, and the long one must widen it.
            const int least = dialog->FromDIP(380);
            EXPECT_GE(dialog->GetSize().GetWidth(), least);
            PlayerKeys("Pause");
            EXPECT_EQ(S(MessageLine(dialog)->GetLabel()), "The game can't use that key.");
            EXPECT_GE(dialog->GetSize().GetWidth(), least);
            PlayerKeys("KP_Up");  // keypad 8, whose message is the longest
            EXPECT_EQ(S(MessageLine(dialog)->GetLabel()).rfind("Keypad 8: ", 0), 0u);
            EXPECT_GT(dialog->GetSize().GetWidth(), least);
            // Measured after the dialog has grown, since widening it without moving it would shift
            // its centre to the right. The pixel of slack allows for halving odd sizes in
            // integers.
            const wxPoint now = centre(dialog);
            EXPECT_LE(std::abs(now.x - middle.x), 1) << now.x << " against " << middle.x;
            EXPECT_LE(std::abs(now.y - middle.y), 1) << now.y << " against " << middle.y;
            PlayerKeys("Escape");
        })});
        result = keys::AskKey(frame, "Brake");
    }
    EXPECT_EQ(result, -1);
}
