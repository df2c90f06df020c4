/*
 * Plays scripted keys, shift states and gamepad positions into the game's input code and checks
 * both the key results and the variables it leaves in the memory image. Key presses are queued at
 * once or set for a later tick, and the tick count then shows how long a call waited. The joystick
 * tests switch the joystick on and connect a pad first, since without either a reading gives
 * nothing.
 */
#include "input_fixture.h"
#include "sound_stream.h"

namespace {

using Input = InputTest;

constexpr unsigned CTRL = SDL_KMOD_LCTRL;
constexpr unsigned ALT = SDL_KMOD_LALT;
const input_tables& T = fixture_input_tables();

TEST_F(Input, KeyResultsWithAndWithoutTheControlReader)
{
    struct Case {
        int scancode;
        unsigned mods;
        uint16_t keyboard;  // mode 0: the plain key result
        uint16_t joystick;  // mode 4: through the control-key reader
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_A, 0, 0x61, 0x61},
        {SDL_SCANCODE_UP, 0, 0x4800, 0x4800},
        {SDL_SCANCODE_RETURN, 0, 13, 13},
        {SDL_SCANCODE_ESCAPE, 0, 27, 27},
        {SDL_SCANCODE_BACKSPACE, 0, 8, 8},
        {SDL_SCANCODE_BACKSPACE, CTRL, 0x7F, 0x7F},
        {SDL_SCANCODE_Q, ALT, 0x1000, 0x1000},
        {SDL_SCANCODE_W, CTRL, 23, 23},
        {SDL_SCANCODE_K, CTRL, 11, 0},  // a hot key only where the reader runs
        {SDL_SCANCODE_Q, CTRL, 17, 0},
    };
    for (const Case& c : cases) {
        // The mode is set before the key is typed, and each case runs in both modes. The last
        // getkey shows that neither a key nor a swallowed hot key leaves anything behind.
        input_set_mode(INPUT_KEYBOARD);
        press(c.scancode, c.mods);
        EXPECT_EQ(getkey(), c.keyboard) << c.scancode;
        input_set_mode(INPUT_JOY_ONCE);
        press(c.scancode, c.mods);
        EXPECT_EQ(getkey(), c.joystick) << c.scancode;
        EXPECT_EQ(getkey(), 0);
    }
}

TEST_F(Input, TheControlReaderSeesOnlyTheLastOfSeveralWords)
{
    press(SDL_SCANCODE_X);
    press(SDL_SCANCODE_Y);
    uint16_t word = 0;
    EXPECT_EQ(getkey_kbd_ctrl(&word), 'y');
    // The word keeps the scan code above the character: 0x15 for the Y key, 0x79 for 'y'. The
    // earlier x is dropped, whereas the plain mode below returns both in order.
    EXPECT_EQ(word, 0x1579);
    EXPECT_EQ(ring_count(), 0);

    input_set_mode(INPUT_KEYBOARD);
    press(SDL_SCANCODE_X);
    press(SDL_SCANCODE_Y);
    EXPECT_EQ(getkey(), 'x');
    EXPECT_EQ(getkey(), 'y');
}

TEST_F(Input, SoundHotKeys)
{
    struct Case {
        int scancode;
        uint8_t flags, play;
        uint8_t flags_after, play_after;
    };
    // Ctrl+Q clears bit 4 of the flags and leaves the play state alone. Ctrl+S sets bit 4 and,
    // where flag bit 2 is set, adds bit 2 to the play state: flags 2 and play 0 become 6 and 2,
    // and play 1 becomes 3 under flags 6.
    const std::vector<Case> cases = {
        {SDL_SCANCODE_Q, 7, 2, 3, 2},
        {SDL_SCANCODE_Q, 4, 1, 0, 1},
        {SDL_SCANCODE_S, 2, 0, 6, 2},
        {SDL_SCANCODE_S, 1, 1, 5, 1},  // no loop allowed: nothing starts
        {SDL_SCANCODE_S, 6, 1, 6, 3},
    };
    for (const Case& c : cases) {
        img_set(P_snd_flags, c.flags);
        img_set(P_snd_play, c.play);
        press(c.scancode, CTRL);
        EXPECT_EQ(getkey(), 0);
        EXPECT_EQ(img_get(P_snd_flags), c.flags_after);
        EXPECT_EQ(img_get(P_snd_play), c.play_after);
    }
}

TEST_F(Input, SoundOffStopsALoopAtItsNextNoteAndSoundOnRestartsIt)
{
    for (int n = 1; n < 4; n++)
        img_set(P_note_divisors, n, uint16_t(1000 + 37 * n));
    const SoundStream loop = SoundStream().note(1, 5).note(2, 5).end();
    // Linear 0x30000 is the far address 0x3000:0 handed to snd_set_loop below.
    std::memcpy(mem + 0x30000, loop.bytes().data(), loop.bytes().size());
    img_set(P_snd_flags, 4);
    snd_set_loop(far_make(0x3000, 0));
    delay_ticks(2);
    ASSERT_EQ(img_get(P_snd_play), 2);

    press(SDL_SCANCODE_Q, CTRL);
    EXPECT_EQ(getkey(), 0);
    // Two ticks before the key and three after it make five, the first note's length, so the loop
    // still counts as playing; two more ticks carry it past the note's end.
    delay_ticks(3);
    EXPECT_EQ(img_get(P_snd_play), 2);  // the current note finishes
    delay_ticks(2);
    EXPECT_EQ(img_get(P_snd_play), 0);

    press(SDL_SCANCODE_S, CTRL);
    EXPECT_EQ(getkey(), 0);
    delay_ticks(2);
    EXPECT_EQ(img_get(P_snd_play), 2);
    EXPECT_NE(img_get(P_snd_remaining), 0);
}

TEST_F(Input, JoystickOnChecksTheJoystickOnce)
{
    struct Case {
        bool pad, button, checked_before;
        uint8_t on_after, checked_after;
    };
    const std::vector<Case> cases = {
        {false, false, false, 1, 1},  // no fire reading: taken as usable
        {true, false, false, 1, 1},
        {true, true, false, 0, 0},  // fire held: absent or held, ask again
        {true, true, true, 1, 1},   // already checked: no test
    };
    // The case without a pad has to come first, because nothing disconnects the pad once a later
    // case has connected it.
    for (const Case& c : cases) {
        if (c.pad)
            connect_pad();
        m.pad.south = c.button;
        img_set(P_joystick_on, 0);
        img_set(P_joystick_checked, c.checked_before);
        press(SDL_SCANCODE_J, CTRL);
        EXPECT_EQ(getkey(), 0);
        EXPECT_EQ(img_get(P_joystick_on), c.on_after);
        EXPECT_EQ(img_get(P_joystick_checked), c.checked_after);
    }
    // The last case left the joystick on, so the 0 below is the work of Ctrl+K.
    press(SDL_SCANCODE_K, CTRL);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(img_get(P_joystick_on), 0);
}

TEST_F(Input, StickDirectionsHaveTheirThresholds)
{
    // The thresholds are uneven: 0x4000 already counts as right or down, but -0x4000 is still the
    // centre and left or up starts at -0x4001.
    struct Case {
        int x, y;
        uint8_t bits;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {-0x4001, 0, JOY_LEFT}, {-0x4000, 0, 0},       {0x3FFF, 0, 0},  {0x4000, 0, JOY_RIGHT},
        {0, -0x4001, JOY_UP},   {0, -0x4000, 0},       {0, 0x3FFF, 0},  {0, 0x4000, JOY_DOWN},
        {32767, 32767, JOY_RIGHT | JOY_DOWN}, {-32768, -32768, JOY_LEFT | JOY_UP},
    };
    // clang-format on
    EXPECT_EQ(joy_read(), 0);  // joystick off
    img_set(P_joystick_on, 1);
    // Stale bits are planted so that the 0 below proves a reading without a gamepad clears the
    // stored state.
    img_set(P_joy_state, 0x3F);
    EXPECT_EQ(joy_read(), 0);  // no gamepad
    EXPECT_EQ(img_get(P_joy_state), 0);
    connect_pad();
    for (const Case& c : cases) {
        m.pad.left_x = c.x;
        m.pad.left_y = c.y;
        EXPECT_EQ(joy_read(), c.bits) << c.x << "," << c.y;
    }
    // The last case left the stick at left and up, which alone would give the direction bits
    // expected from the pad's buttons, so it is centred first.
    m.pad = {};
    m.pad.up = m.pad.left = true;
    m.pad.east = true;
    EXPECT_EQ(joy_read(), JOY_UP | JOY_LEFT | JOY_BUTTON2);
    EXPECT_EQ(img_get(P_joy_state), JOY_UP | JOY_LEFT | JOY_BUTTON2);
}

TEST_F(Input, JoystickKeysComeOncePerChangeInTheGamesMode)
{
    img_set(P_joystick_on, 1);
    connect_pad();
    m.pad.right = true;
    EXPECT_EQ(getkey(), T.joy_key[JOY_RIGHT]);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(getkey(), 0);
    // Adding up to a held right is a change of direction, so it gives a new key without passing
    // through the centre.
    m.pad.up = true;
    EXPECT_EQ(getkey(), T.joy_key[JOY_RIGHT | JOY_UP]);
    m.pad = {};
    EXPECT_EQ(getkey(), 0);  // the centre gives nothing but re-arms
    m.pad.right = true;
    EXPECT_EQ(getkey(), T.joy_key[JOY_RIGHT]);

    m.pad.south = true;
    EXPECT_EQ(getkey(), 13);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(img_get(P_joy_state), JOY_RIGHT | JOY_BUTTON1);
    EXPECT_EQ(img_get(P_fire_buttons), 1);
    // A second button pressed while the first is held gives no further 13, yet the stored state
    // and the fire bits still take it in.
    m.pad.east = true;
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(img_get(P_joy_state), JOY_RIGHT | JOY_BUTTON1 | JOY_BUTTON2);
    EXPECT_EQ(img_get(P_fire_buttons), 3);
}

TEST_F(Input, JoystickKeysRepeatInTheRepeatingMode)
{
    input_set_mode(INPUT_JOY_REPEAT);
    img_set(P_joystick_on, 1);
    connect_pad();
    m.pad.down = m.pad.left = true;
    // Nothing moves between these calls; the same held direction gives its key each time, and so
    // does the held button below.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(getkey(), T.joy_key[JOY_DOWN | JOY_LEFT]);
    m.pad = {};
    EXPECT_EQ(getkey(), 0);
    m.pad.east = true;
    EXPECT_EQ(getkey(), 13);
    EXPECT_EQ(getkey(), 13);
    EXPECT_EQ(img_get(P_joy_state), JOY_BUTTON2);
    EXPECT_EQ(img_get(P_fire_buttons), 2);
    // The button is still held here, so only the switch can silence it.
    img_set(P_joystick_on, 0);
    EXPECT_EQ(getkey(), 0);
}

TEST_F(Input, FireButtonsFollowTheShiftKeys)
{
    m.mods = SDL_KMOD_RSHIFT;
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(img_get(P_fire_buttons), 1);
    // Left shift gives bit 2 and the pad's south button bit 1, so the 3 below needs both sources
    // at once.
    m.mods = SDL_KMOD_LSHIFT;
    img_set(P_joystick_on, 1);
    connect_pad();
    m.pad.south = true;
    getkey();
    EXPECT_EQ(img_get(P_fire_buttons), 3);
    m.mods = 0;
    m.pad = {};
    getkey();
    EXPECT_EQ(img_get(P_fire_buttons), 0);
}

TEST_F(Input, MenuKeyAndTheDeadline)
{
    press(SDL_SCANCODE_ESCAPE);
    set_deadline(100);
    EXPECT_EQ(menu_key(), 1);
    press(SDL_SCANCODE_UP);
    EXPECT_EQ(menu_key(), 0x4800);

    // Deadlines count from the current tick, still 0 here, and menu_key reports one that passes as
    // -1. Escape came back as 1 above.
    set_deadline(12000);
    EXPECT_EQ(menu_key(), -1);
    EXPECT_EQ(ticks, 12000);

    press_at(500, SDL_SCANCODE_N);
    set_deadline(12000);
    EXPECT_EQ(menu_key(), 'n');
    EXPECT_EQ(ticks, 12500);

    // This wait reports a passed deadline as 0, at tick 12530. getkey_wait then goes on for 700
    // ticks, not stopped by that old deadline.
    set_deadline(30);
    EXPECT_EQ(getkey_until_deadline(), 0);
    press_at(700, SDL_SCANCODE_Y);
    EXPECT_EQ(getkey_wait(), 'y');
    EXPECT_EQ(ticks, 12530 + 700);
}

TEST_F(Input, PauseHoldsTheGameUntilAKey)
{
    press(SDL_SCANCODE_P, CTRL);
    press_at(40, SDL_SCANCODE_X);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(ticks, 40);
    // One sample for each of the 40 ticks, all with the pause flag set. The x that ends the pause
    // is used up and not returned.
    EXPECT_EQ(pause_seen, std::vector<uint8_t>(40, 1));
    EXPECT_EQ(img_get(P_pause_flag), 0);
    EXPECT_EQ(ring_count(), 0);
}

TEST_F(Input, APauseWithinAPauseKeepsTheGameHeld)
{
    press(SDL_SCANCODE_P, CTRL);
    // The inner pause runs from tick 10 to 20; the flag must stay set until the y at tick 30 ends
    // the outer one.
    press_at(10, SDL_SCANCODE_P, CTRL);
    press_at(20, SDL_SCANCODE_X);  // ends the inner pause only
    press_at(30, SDL_SCANCODE_Y);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(pause_seen, std::vector<uint8_t>(30, 1));
    EXPECT_EQ(img_get(P_pause_flag), 0);
}

TEST_F(Input, AJoystickButtonEndsThePause)
{
    img_set(P_joystick_on, 1);
    connect_pad();
    press(SDL_SCANCODE_P, CTRL);
    at(25, [this] { m.pad.south = true; });
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(ticks, 25);
}

TEST(InputText, UpperCaseOfLettersOnly)
{
    // The backquote and the brace are the characters just before 'a' and just after 'z'; 0x4800,
    // the up arrow's code, must pass through whole.
    EXPECT_EQ(toupper_c('y'), 'Y');
    EXPECT_EQ(toupper_c('a'), 'A');
    EXPECT_EQ(toupper_c('z'), 'Z');
    EXPECT_EQ(toupper_c('Y'), 'Y');
    EXPECT_EQ(toupper_c('{'), '{');
    EXPECT_EQ(toupper_c('`'), '`');
    EXPECT_EQ(toupper_c(0x4800), 0x4800);
}

}  // namespace
