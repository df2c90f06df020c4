/*
 * Checks how keyboard words, held keys and the joystick become 16-bit drive codes. Tests of
 * drive_key pass one word at a time, while the polling tests set m.held and m.pad or queue words
 * with press, then read a single code from input_poll_drive. The order of precedence is what the
 * polling cases pin down: a command word beats held directions, A and Z beat directions, and the
 * joystick counts when the keys give nothing. Settings in the image, such as P_joystick_on, are
 * set up by each test that needs them.
 */
#include "input_fixture.h"

namespace {

using InputDrive = InputTest;

// Expected codes are looked up here rather than written out, so the cases check which table entry
// is chosen and not its value.
const input_tables& T = fixture_input_tables();

TEST_F(InputDrive, DriveCodesOfKeyWords)
{
    struct Case {
        uint16_t word;
        uint16_t code;
    };
    // The high byte of a word is the scan code and the low byte the character. Printable
    // characters give 0xFF00 plus the character, control characters 0xFF00 plus the scan code:
    // 0x1071 becomes 0xFF71, but 0x1C0D becomes 0xFF1C. With character 0 the scan code indexes
    // scan_drive from 71 up: Home is 0x47 = 71, entry 0, and Page Down is 0x51 = 81, entry 10.
    // Scans 70 and 82 lie just outside and give 0.
    const std::vector<Case> cases = {
        {0x1E61, 17},      // a
        {0x1E41, 17},      // A
        {0x2C7A, 21},      // z
        {0x2C5A, 21},      // Z
        {0x1071, 0xFF71},  // q
        {0x1A5B, 0xFF5B},  // [ lies among the letters' range
        {0x2064, 0xFF64},  // d
        {0x0231, T.digit_drive[1]},
        {0x0B30, T.digit_drive[0]},
        {0x0A39, T.digit_drive[9]},
        {0x3920, 0xFF20},            // Space
        {0x297E, 0xFF7E},            // ~
        {0x4A2D, 0xFF2D},            // keypad minus carries a character
        {0x4700, T.scan_drive[0]},   // Home
        {0x4C00, T.scan_drive[5]},   // keypad 5
        {0x5100, T.scan_drive[10]},  // Page Down
        {0x4600, 0},                 // scan 70
        {0x5200, 0},                 // scan 82
        {0x3B00, 0},                 // F1
        {0x10E0, 0},                 // a character from 0x80
        {0x011B, DRIVE_QUIT},        // Esc
        {0x1C0D, 0xFF1C},            // Enter: its scan code
        {0x0F09, 0xFF0F},            // Tab
        {0x0E08, 0xFF0E},            // Backspace
        {0x1E01, 0xFF1E},            // Ctrl+A is no shift key
        {0x250B, 0xFF25},            // Ctrl+K
    };
    for (const Case& c : cases)
        EXPECT_EQ(drive_key(c.word), c.code) << std::hex << c.word;
}

TEST_F(InputDrive, HotKeysAmongTheDriveCodes)
{
    // Ctrl+Q clears the bit of value 4 (7 becomes 3) and Ctrl+S sets it again, so the two calls
    // must stay in this order for the second check to mean anything.
    img_set(P_snd_flags, 7);
    img_set(P_snd_play, 0);
    EXPECT_EQ(drive_key(0x1011), 0xFF10);  // Ctrl+Q
    EXPECT_EQ(img_get(P_snd_flags), 3);
    EXPECT_EQ(drive_key(0x1F13), 0xFF1F);  // Ctrl+S
    EXPECT_EQ(img_get(P_snd_flags), 7);
    EXPECT_EQ(img_get(P_snd_play), 2);
    // Starts switched on so that Ctrl+K has something to turn off; Ctrl+J must then bring it back.
    img_set(P_joystick_on, 1);
    EXPECT_EQ(drive_key(0x250B), 0xFF25);  // Ctrl+K
    EXPECT_EQ(img_get(P_joystick_on), 0);
    EXPECT_EQ(drive_key(0x240A), 0xFF24);  // Ctrl+J
    EXPECT_EQ(img_get(P_joystick_on), 1);
    EXPECT_EQ(img_get(P_joystick_checked), 1);
    EXPECT_EQ(img_get(P_pause_flag), 0);
}

TEST_F(InputDrive, PauseKeyGivesTheKeyThatEndedIt)
{
    struct Case {
        uint16_t mode;
        uint16_t word;  // the pause key
        bool by_button;
        uint16_t code;
    };
    // In the joystick modes the ending key is reported by scan code: Space gives 0xFF39 here,
    // although drive_key(0x3920) gives 0xFF20. In keyboard mode the same Space ends the pause, but
    // the code stays that of P, scan 0x19.
    const std::vector<Case> cases = {
        {INPUT_JOY_ONCE, 0x1970, false, 0xFF39},  // ended by Space
        {INPUT_JOY_ONCE, 0x1950, false, 0xFF39},
        {INPUT_JOY_REPEAT, 0x1910, false, 0xFF39},  // Ctrl+P
        {INPUT_JOY_ONCE, 0x1970, true, 0xFF02},     // ended by a joystick button
        {INPUT_KEYBOARD, 0x1970, false, 0xFF19},    // the P key's own scan code
        {INPUT_KEYBOARD, 0x1910, false, 0xFF19},
    };
    img_set(P_joystick_on, 1);
    connect_pad();
    for (const Case& c : cases) {
        input_set_mode(c.mode);
        // The button case leaves south pressed, which would otherwise carry over into the next
        // case.
        m.pad = {};
        img_set(P_last_joy_key, 0);
        if (c.by_button)
            at(20, [this] { m.pad.south = true; });
        else
            press_at(20, SDL_SCANCODE_SPACE);
        const int start = ticks;
        EXPECT_EQ(drive_key(c.word), c.code) << c.mode << " " << std::hex << c.word;
        // The pause lasts exactly until the scheduled event. Ticks run on from case to case, so
        // only the difference from start is compared.
        EXPECT_EQ(ticks - start, 20);
        EXPECT_EQ(img_get(P_pause_flag), 0);
    }
}

TEST_F(InputDrive, HeldKeysGiveDirections)
{
    // The fallback reads the joystick: held right, it gives its own code.
    img_set(P_joystick_on, 1);
    connect_pad();
    m.pad.right = true;
    const uint16_t fallback = T.joy_drive[JOY_RIGHT];

    struct Case {
        std::vector<int> held;
        uint16_t code;
    };
    // Directions count clockwise from up = 1 to up and left = 8. Opposite keys cancel each other:
    // left, right and up together leave up, code 1. If nothing remains after cancelling, the
    // joystick's code is returned.
    const std::vector<Case> cases = {
        {{SDL_SCANCODE_UP}, 1},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, 2},
        {{SDL_SCANCODE_RIGHT}, 3},
        {{SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, 4},
        {{SDL_SCANCODE_DOWN}, 5},
        {{SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}, 6},
        {{SDL_SCANCODE_LEFT}, 7},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, 8},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP}, 1},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN}, 5},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, 3},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}, 7},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, fallback},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, fallback},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, fallback},
        {{}, fallback},
        {{SDL_SCANCODE_HOME}, 8},
        {{SDL_SCANCODE_PAGEUP}, 2},
        {{SDL_SCANCODE_END}, 6},
        {{SDL_SCANCODE_PAGEDOWN}, 4},
        {{SDL_SCANCODE_KP_8}, 1},  // the keypad with Num Lock off
        {{SDL_SCANCODE_KP_3}, 4},
        {{SDL_SCANCODE_A}, 17},
        {{SDL_SCANCODE_Z}, 21},
        {{SDL_SCANCODE_A, SDL_SCANCODE_Z, SDL_SCANCODE_UP}, 17},
        {{SDL_SCANCODE_Z, SDL_SCANCODE_UP}, 21},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(m.held), std::end(m.held), false);
        for (int sc : c.held)
            m.held[sc] = true;
        EXPECT_EQ(input_poll_drive(), c.code) << "case with " << c.held.size() << " keys, first "
                                              << (c.held.empty() ? 0 : c.held[0]);
    }
    // The last case leaves Z held, which would give 21 and hide the effect of Num Lock.
    std::fill(std::begin(m.held), std::end(m.held), false);
    m.mods = SDL_KMOD_NUM;
    m.held[SDL_SCANCODE_KP_8] = true;
    EXPECT_EQ(input_poll_drive(), fallback);  // Num Lock on: the keypad types
}

TEST_F(InputDrive, HeldKeysFollowTheBindings)
{
    // Scan code 0x11 is the W key, so W now gives code 1 and Up, no longer bound, gives 0.
    ASSERT_TRUE(kb_parse("accelerate=0x11"));
    kb_set_active(true);
    m.held[SDL_SCANCODE_W] = true;
    EXPECT_EQ(input_poll_drive(), 1);
    m.held[SDL_SCANCODE_W] = false;
    m.held[SDL_SCANCODE_UP] = true;
    EXPECT_EQ(input_poll_drive(), 0);
    // Replaces the W binding so that it does not outlast this test.
    ASSERT_TRUE(kb_parse("accelerate=0x148"));
}

TEST_F(InputDrive, WaitingWordsCountAsHeldForOneStep)
{
    press(SDL_SCANCODE_A);
    EXPECT_EQ(input_poll_drive(), 17);  // A no longer held
    // A poll combines all the waiting words and empties the ring. Up, Left, Up gives 8: the
    // repeated Up changes nothing, and a reader of the last word alone would return 1.
    press(SDL_SCANCODE_UP);
    press(SDL_SCANCODE_LEFT);
    press(SDL_SCANCODE_UP);
    EXPECT_EQ(input_poll_drive(), 8);
    EXPECT_EQ(ring_count(), 0);
    press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(input_poll_drive(), 4);
    // Z wins although Home was pressed after it, as it does among held keys.
    press(SDL_SCANCODE_Z);
    press(SDL_SCANCODE_HOME);
    EXPECT_EQ(input_poll_drive(), 21);
}

TEST_F(InputDrive, ACommandWordWinsOverHeldKeys)
{
    m.held[SDL_SCANCODE_UP] = true;
    // D alone would give 0xFF64 and the held Up 1; G, pressed last, gives 0xFF67.
    press(SDL_SCANCODE_D);
    press(SDL_SCANCODE_G);
    EXPECT_EQ(input_poll_drive(), 0xFF67);  // the last command wins
    press(SDL_SCANCODE_F1);                 // drive code 0: the held keys count
    EXPECT_EQ(input_poll_drive(), 1);
    press(SDL_SCANCODE_3);
    EXPECT_EQ(input_poll_drive(), T.digit_drive[3]);
}

TEST_F(InputDrive, EscQuitsInBothModes)
{
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(input_poll_drive(), DRIVE_QUIT);
    host_set_held_keys(false);
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(input_poll_drive(), DRIVE_QUIT);
    host_set_held_keys(true);
}

TEST_F(InputDrive, BiosKeysReadOnlyTheRing)
{
    host_set_held_keys(false);
    m.held[SDL_SCANCODE_UP] = true;
    m.held[SDL_SCANCODE_A] = true;
    // With held keys switched off, Up and A in m.held are ignored, and the empty ring leaves the
    // idle joystick entry.
    EXPECT_EQ(input_poll_drive(), T.joy_drive[0]);
    press(SDL_SCANCODE_A);
    press(SDL_SCANCODE_HOME);
    EXPECT_EQ(input_poll_drive(), T.scan_drive[0]);  // the last word only
    EXPECT_EQ(ring_count(), 0);
    host_set_held_keys(true);
}

TEST_F(InputDrive, TheJoystickDrivesWithoutKeys)
{
    EXPECT_EQ(input_poll_drive_bios(), T.joy_drive[0]);  // joystick off
    img_set(P_joystick_on, 1);
    // A stale state is planted to show that a poll without a gamepad clears it.
    img_set(P_joy_state, 0x3F);
    EXPECT_EQ(input_poll_drive_bios(), T.joy_drive[0]);  // no gamepad
    EXPECT_EQ(img_get(P_joy_state), 0);
    connect_pad();
    m.pad.up = m.pad.left = true;
    EXPECT_EQ(input_poll_drive_bios(), T.joy_drive[JOY_UP | JOY_LEFT]);
    m.pad.east = true;
    // Either button adds the same DRIVE_FIRE to the direction; only P_joy_state tells them apart,
    // east as JOY_BUTTON2 and south as JOY_BUTTON1.
    EXPECT_EQ(input_poll_drive_bios(), T.joy_drive[JOY_UP | JOY_LEFT] | DRIVE_FIRE);
    EXPECT_EQ(img_get(P_joy_state), JOY_UP | JOY_LEFT | JOY_BUTTON2);
    m.pad = {};
    m.pad.down = m.pad.right = m.pad.south = true;
    EXPECT_EQ(input_poll_drive_bios(), T.joy_drive[JOY_DOWN | JOY_RIGHT] | DRIVE_FIRE);
    EXPECT_EQ(img_get(P_joy_state), JOY_DOWN | JOY_RIGHT | JOY_BUTTON1);
}

}  // namespace
