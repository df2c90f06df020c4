/*
 * Drives the host's keyboard and gamepad input with events and key states set on the test machine,
 * and checks what a DOS program would get from it. Simulated presses wait as events until a peek,
 * read, flush, pump or error box takes them in, and typed ones end up as BIOS words in a ring.
 * Held keys, modifier flags and the gamepad are polled from the machine's state instead. The key
 * bindings are shared state outside the fixture object, so tests that change them put the defaults
 * back at the end.
 */
#include "host_fixture.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <vector>

namespace {

constexpr unsigned SHIFT = SDL_KMOD_LSHIFT;
constexpr unsigned RSHIFT = SDL_KMOD_RSHIFT;
constexpr unsigned CTRL = SDL_KMOD_LCTRL;
constexpr unsigned ALT = SDL_KMOD_LALT;
constexpr unsigned RALT = SDL_KMOD_RALT;
constexpr unsigned CAPS = SDL_KMOD_CAPS;
constexpr unsigned NUM = SDL_KMOD_NUM;

using HostKeys = HostTest;

// The word one key press puts into the ring, 0 when it puts none.
uint16_t word_of(int scancode, unsigned mods)
{
    // No pump is needed in between, as the read itself takes in waiting events. It removes a
    // single word, so the ring must be empty beforehand, or an older word would be returned for
    // this key.
    plat_test_key(scancode, mods);
    uint16_t w = 0;
    return host_kbd_read(&w) ? w : 0;
}

// A word has the key's scan code in the high byte and its character in the low byte: Ctrl+Q is
// 0x10 and 0x11, so 0x1011. Keys without a character leave the low byte 0, as F1 does with 0x3B00.
TEST_F(HostKeys, KeyPressesBecomeBiosWords)
{
    struct Case {
        int scancode;
        unsigned mods;
        uint16_t word;
    };
    // Shift and Caps Lock cancel out on letters (Q gives 0x71, 'q'), and so do Shift and Num Lock
    // on the keypad. Ctrl wins over Shift, and Alt over both. Alt with a digit changes the scan
    // code too: Alt+1 is 0x78, not 0x02. An expected 0 means the key types nothing.
    const std::vector<Case> cases = {
        {SDL_SCANCODE_Q, CTRL, 0x1011},
        {SDL_SCANCODE_Q, ALT, 0x1000},
        {SDL_SCANCODE_Q, SHIFT | CAPS, 0x1071},
        {SDL_SCANCODE_Q, CAPS, 0x1051},
        {SDL_SCANCODE_Q, RSHIFT, 0x1051},
        {SDL_SCANCODE_Q, 0, 0x1071},
        {SDL_SCANCODE_M, 0, 0x326D},
        {SDL_SCANCODE_Z, CTRL | SHIFT, 0x2C1A},
        {SDL_SCANCODE_A, ALT | CTRL, 0x1E00},
        {SDL_SCANCODE_KP_8, 0, 0x4800},
        {SDL_SCANCODE_KP_8, NUM | SHIFT, 0x4800},
        {SDL_SCANCODE_KP_8, NUM, 0x4838},
        {SDL_SCANCODE_KP_1, SHIFT, 0x4F31},
        {SDL_SCANCODE_KP_PERIOD, NUM, 0x532E},
        {SDL_SCANCODE_KP_0, 0, 0x5200},
        {SDL_SCANCODE_1, 0, 0x0231},
        {SDL_SCANCODE_1, SHIFT, 0x0221},
        {SDL_SCANCODE_2, SHIFT, 0x0340},
        {SDL_SCANCODE_6, RSHIFT, 0x075E},
        {SDL_SCANCODE_0, SHIFT, 0x0B29},
        {SDL_SCANCODE_0, 0, 0x0B30},
        {SDL_SCANCODE_1, ALT, 0x7800},
        {SDL_SCANCODE_0, RALT | SHIFT, 0x8100},
        {SDL_SCANCODE_RETURN, 0, 0x1C0D},
        {SDL_SCANCODE_RETURN, CTRL, 0x1C0A},
        {SDL_SCANCODE_KP_ENTER, SHIFT, 0x1C0D},
        {SDL_SCANCODE_BACKSPACE, CTRL, 0x0E7F},
        {SDL_SCANCODE_BACKSPACE, SHIFT, 0x0E08},
        {SDL_SCANCODE_TAB, 0, 0x0F09},
        {SDL_SCANCODE_TAB, SHIFT, 0x0F00},
        {SDL_SCANCODE_ESCAPE, CTRL, 0x011B},
        {SDL_SCANCODE_APOSTROPHE, SHIFT, 0x2822},
        {SDL_SCANCODE_SEMICOLON, 0, 0x273B},
        {SDL_SCANCODE_GRAVE, SHIFT, 0x297E},
        {SDL_SCANCODE_EQUALS, SHIFT, 0x0D2B},
        {SDL_SCANCODE_F1, 0, 0x3B00},
        {SDL_SCANCODE_F10, SHIFT, 0x4400},
        {SDL_SCANCODE_PAGEDOWN, 0, 0x5100},
        {SDL_SCANCODE_DELETE, 0, 0x5300},
        {SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
        {SDL_SCANCODE_KP_MULTIPLY, NUM, 0x372A},
        {SDL_SCANCODE_UP, SHIFT, 0x4800},
        {SDL_SCANCODE_F11, 0, 0},
        {SDL_SCANCODE_F12, 0, 0},
        {SDL_SCANCODE_KP_DIVIDE, 0, 0},
        {SDL_SCANCODE_CAPSLOCK, 0, 0},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0, 0},
        {SDL_SCANCODE_LSHIFT, SHIFT, 0},
        {SDL_SCANCODE_RCTRL, CTRL, 0},
        {SDL_SCANCODE_PRINTSCREEN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_of(c.scancode, c.mods), c.word)
            << "scancode " << c.scancode << " mods " << c.mods;
}

TEST_F(HostKeys, TheRingKeepsTheFirstFifteenWords)
{
    // The digit keys follow each other as 1 to 9, then 0, so i = 9 types '0' and i = 14 types '5'
    // (14 % 10 = 4). The last five presses find the ring full and are dropped rather than pushing
    // out older words.
    for (int i = 0; i < 20; i++)
        plat_test_key(SDL_SCANCODE_1 + (i % 10), 0);
    plat_test_key(SDL_SCANCODE_KP_ENTER, 0, false);  // releases are ignored
    uint16_t w = 0;
    // A peek leaves the word in place, so the count of 15 below still includes it.
    ASSERT_TRUE(host_kbd_peek(&w));
    EXPECT_EQ(w, 0x0231);
    std::vector<uint16_t> got;
    while (host_kbd_read(&w))
        got.push_back(w);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[9], 0x0B30);
    EXPECT_EQ(got[14], 0x0635);

    // The press has not been taken in yet when the flush comes, so the flush has to drop waiting
    // events as well as the ring's words.
    plat_test_key(SDL_SCANCODE_A, 0);
    host_kbd_flush();
    EXPECT_FALSE(host_kbd_peek(&w));
}

// An error box interrupts a screen: the keys typed before it closes, in
// the ring or still waiting for the window, were not meant for the screen
// after it. A key typed once it is closed is.
TEST_F(HostKeys, AnErrorBoxDropsTheKeysTypedBeforeItCloses)
{
    plat_test_key(SDL_SCANCODE_A, 0);
    uint16_t w = 0;
    // The peek brings A into the ring. The Enter pressed after it stays a waiting event, so the
    // box meets one key in each place.
    ASSERT_TRUE(host_kbd_peek(&w));
    plat_test_key(SDL_SCANCODE_RETURN, 0);
    plat_test_key(SDL_SCANCODE_RETURN, 0, false);
    host_error_box("SAVE FAILED");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].title, "Velkaromba");
    EXPECT_EQ(m.boxes[0].text, "SAVE FAILED");
    EXPECT_FALSE(host_kbd_peek(&w)) << std::hex << w;
    plat_test_key(SDL_SCANCODE_B, 0);
    ASSERT_TRUE(host_kbd_read(&w));
    EXPECT_EQ(w, 0x3062);
}

// An Enter still held when the box is due (the one that ended the name
// entry, repeating by now) would close it before the player read it: the
// box opens once it is let go, the emulated clock running meanwhile, and
// neither the press nor its repeats are left for the screen after it.
TEST_F(HostKeys, AnErrorBoxOpensOnceTheHeldEnterIsLetGoAndDropsItsRepeats)
{
    // Static, because a lambda without captures can reach it then. It keeps its value between runs
    // of the test, hence the reset.
    static int ticks;
    ticks = 0;
    host_set_tick_handler([] { ticks++; });
    // The hold lasts 1.53 s in nanoseconds. At 100.04 Hz that is about 153 ticks, and the check
    // for 152 below leaves one to spare.
    const uint64_t start = m.now_ns, release = start + 1530000000;
    plat_test_hold(SDL_SCANCODE_RETURN, 0, start, release, 600000000, 40000000);
    host_error_box("SAVE FAILED");
    ASSERT_EQ(m.boxes.size(), 1u);
    // Opening at the very moment of release shows that the box neither came early nor waited
    // longer than it had to.
    EXPECT_EQ(m.boxes[0].at_ns, release);
    EXPECT_EQ(m.now_ns, release);
    // 1.53 s of the 100.04 Hz clock.
    EXPECT_GE(ticks, 152);
    uint16_t w = 0;
    EXPECT_FALSE(host_kbd_peek(&w)) << std::hex << w;
    plat_test_key(SDL_SCANCODE_B, 0);
    ASSERT_TRUE(host_kbd_read(&w));
    EXPECT_EQ(w, 0x3062);
}

TEST_F(HostKeys, AltEnterTogglesFullScreenOncePerPressAndIsNotTyped)
{
    // One press, two repeats and a release: the repeats must not toggle again, or holding the keys
    // would make the window flicker between modes.
    plat_test_key(SDL_SCANCODE_RETURN, ALT);
    plat_test_key(SDL_SCANCODE_RETURN, ALT, true, true);
    plat_test_key(SDL_SCANCODE_RETURN, ALT, true, true);
    plat_test_key(SDL_SCANCODE_RETURN, ALT, false);
    uint16_t w = 0;
    EXPECT_FALSE(host_kbd_peek(&w));
    EXPECT_EQ(m.fullscreen_toggles, 1);
    // The right Alt works too. Nothing reads the keyboard here, so the pump has to take the event
    // in. The second toggle brings the window back.
    plat_test_key(SDL_SCANCODE_RETURN, RALT);
    host_pump();
    EXPECT_EQ(m.fullscreen_toggles, 2);
    EXPECT_FALSE(m.fullscreen);
}

TEST_F(HostKeys, RepeatsAreTypedLikePresses)
{
    plat_test_key(SDL_SCANCODE_B, SHIFT, true, true);
    uint16_t w = 0;
    ASSERT_TRUE(host_kbd_read(&w));
    EXPECT_EQ(w, 0x3042);
}

TEST_F(HostKeys, ActiveBindingsReplaceAndSwallowKeys)
{
    // The values are scan codes as in the high byte of the words: 0x11 is W and 0x1F is S. An
    // empty value leaves the action without a key. Parsing alone does not switch the bindings on.
    ASSERT_TRUE(kb_parse("accelerate=0x11,sound_off=0x1F,brake="));
    struct Case {
        int scancode;
        unsigned mods;
        uint16_t word;
    };
    // A bound key puts in its action's own word, not its own character. Caps Lock does not spoil a
    // match, and the word stays the same: A gives 0x1E61, not the 0x1E41 of a capital.
    const std::vector<Case> active = {
        {SDL_SCANCODE_W, 0, 0x4800},      // bound to accelerate: the game's Up
        {SDL_SCANCODE_UP, 0, 0},          // Up moved away: swallowed
        {SDL_SCANCODE_DOWN, 0, 0},        // brake cleared: swallowed
        {SDL_SCANCODE_W, SHIFT, 0x1157},  // Shift+W is another key
        {SDL_SCANCODE_S, 0, 0x1011},      // sound_off: the game's Ctrl+Q
        {SDL_SCANCODE_Q, CTRL, 0},        // its default is swallowed
        {SDL_SCANCODE_A, CAPS, 0x1E61},   // shift_up keeps its key
        {SDL_SCANCODE_LEFT, 0, 0x4B00},
    };
    kb_set_active(true);
    for (const Case& c : active)
        EXPECT_EQ(word_of(c.scancode, c.mods), c.word) << c.scancode;
    kb_set_active(false);
    // The parsed bindings are still there but switched off, so W types 'w' again and the swallowed
    // keys come back.
    EXPECT_EQ(word_of(SDL_SCANCODE_W, 0), 0x1177);
    EXPECT_EQ(word_of(SDL_SCANCODE_UP, 0), 0x4800);
    EXPECT_EQ(word_of(SDL_SCANCODE_Q, CTRL), 0x1011);
    // Back to the defaults: 0x148 is Up, 0x150 is Down and 0x2010 is Q (0x10) with Ctrl.
    ASSERT_TRUE(kb_parse("accelerate=0x148,brake=0x150,sound_off=0x2010"));
}

TEST_F(HostKeys, ShiftFlagsFollowTheModifierState)
{
    m.mods = SDL_KMOD_RSHIFT | SDL_KMOD_RCTRL | SDL_KMOD_CAPS;
    // The BIOS flag bits add up: right Shift 0x01, Ctrl 0x04 and Caps Lock 0x40 give 0x45. Below,
    // left Shift 0x02, Alt 0x08 and Num Lock 0x20 give 0x2A.
    EXPECT_EQ(host_kbd_shift_flags(), 0x45);
    m.mods = SDL_KMOD_LSHIFT | SDL_KMOD_LALT | SDL_KMOD_NUM;
    EXPECT_EQ(host_kbd_shift_flags(), 0x2A);
}

TEST_F(HostKeys, HeldGameKeysFollowBindingsAndTheKeypadWithoutNumLock)
{
    ASSERT_TRUE(kb_parse("steer_left=0x11"));
    m.held[SDL_SCANCODE_KP_8] = true;
    m.held[SDL_SCANCODE_END] = true;
    m.held[SDL_SCANCODE_W] = true;
    m.held[SDL_SCANCODE_Z] = true;
    EXPECT_TRUE(host_xt_key_down(0x48));
    EXPECT_TRUE(host_xt_key_down(0x4F));
    EXPECT_TRUE(host_xt_key_down(0x12C));  // only the low byte counts
    EXPECT_FALSE(host_xt_key_down(0x4B));  // bindings inactive: Left itself
    EXPECT_FALSE(host_xt_key_down(0x11));  // not a game key
    kb_set_active(true);
    EXPECT_TRUE(host_xt_key_down(0x4B));
    // Num Lock turns keypad 8 into a digit, so it no longer counts as Up. The separate End key is
    // not affected.
    m.mods = SDL_KMOD_NUM;
    EXPECT_FALSE(host_xt_key_down(0x48));
    EXPECT_TRUE(host_xt_key_down(0x4F));
    ASSERT_TRUE(kb_parse("steer_left=0x14B"));
}

TEST_F(HostKeys, TheFirstGamepadIsUsedUntilItIsRemoved)
{
    int x = 0, y = 0, b = 0;
    EXPECT_FALSE(host_joy_read(&x, &y, &b));
    plat_test_event(PLAT_EV_GAMEPAD_ADDED, 7);
    plat_test_event(PLAT_EV_GAMEPAD_ADDED, 9);
    host_pump();
    EXPECT_EQ(m.gamepad_id, 7u);
    // Direction flags override the stick: the ends of the range are read in place of 1234 and -77.
    // The two button flags become bits 1 and 2 of the result.
    m.pad = {false, true, true, false, false, true, 1234, -77};
    ASSERT_TRUE(host_joy_read(&x, &y, &b));
    EXPECT_EQ(x, -32768);
    EXPECT_EQ(y, 32767);
    EXPECT_EQ(b, 2);
    m.pad = {false, false, false, false, true, false, 1234, -77};
    ASSERT_TRUE(host_joy_read(&x, &y, &b));
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, -77);
    EXPECT_EQ(b, 1);

    // Removing a gamepad that is not in use changes nothing.
    plat_test_event(PLAT_EV_GAMEPAD_REMOVED, 9);
    host_pump();
    EXPECT_TRUE(host_joy_read(&x, &y, &b));
    plat_test_event(PLAT_EV_GAMEPAD_REMOVED, 7);
    host_pump();
    EXPECT_FALSE(host_joy_read(&x, &y, &b));
    EXPECT_EQ(m.gamepad_id, 0u);
}

}  // namespace
