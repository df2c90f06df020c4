// The input services: the key queue and its characters, the hot keys, the
// joystick codes, the input server's gate shifting, the random generator
// and the game's arithmetic.

#include "ahost_fixture.h"
#include "amiga_input.h"
#include "amigados.h"
#include "fixed.h"
#include "input.h"
#include "random.h"
#include "var.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <climits>
#include <vector>

namespace {

class InputTest : public AhostTest {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture first, then the memory is cleared, and then the
        // tables are written, since clearing later would wipe them out.
        AhostTest::SetUp();
        amem_set(0, 0, AMEM_SIZE);
        put_input_tables_amiga();
        input_init(0);
        gate_calls.clear();
        vbl_gate_select = nullptr;
    }
    void TearDown() override
    {
        vbl_gate_select = nullptr;
        input_shutdown();
        AhostTest::TearDown();
    }
    // Hands a raw key code straight to the input handler, without passing through the platform's
    // keyboard. hold() instead marks a key as down in the platform's state, which is where the
    // stick and the fire button are read from.
    static void type(uint8_t code, uint16_t qual = 0) { input_handler(code, qual); }
    void hold(int scancode, bool down = true) { m.held[scancode] = down; }
    // Static because the gate hook is a plain function pointer and cannot carry the fixture. It
    // outlives each test, so SetUp empties it.
    static std::vector<int> gate_calls;
    static void record_gate(int cell) { gate_calls.push_back(cell); }
};
std::vector<int> InputTest::gate_calls;

TEST_F(InputTest, TenKeysAreKeptAndTheEleventhIsLost)
{
    for (int i = 0; i < 11; i++)
        type(uint8_t(0x10 + i), uint16_t(0x100 + i));
    EXPECT_EQ(var_get(V_key_queue_count), 10);
    // A key comes back with its qualifier in the high word and its code in the low word, so the
    // first is 0x01000010. They leave in the order they came, and the eleventh, 0x1A, is the one
    // dropped.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(get_key(), uint32_t(0x100 + i) << 16 | uint32_t(0x10 + i)) << i;
    EXPECT_EQ(var_get(V_key_queue_count), 0);
    EXPECT_EQ(key_available(), 0);
}

TEST_F(InputTest, TheQueueNeverGrowsPastItsSlots)
{
    // The codes' slots are followed by the qualifiers', and those by the
    // count: an eleventh entry would land in both.
    var_set(V_key_queue_size, 50);
    for (int i = 0; i < 12; i++)
        type(uint8_t(0x20 + i), uint16_t(0x100 + i));
    EXPECT_EQ(var_get(V_key_queue_count), 10);
    EXPECT_EQ(var_get(V_key_queue_quals, 0), 0x100);
}

TEST_F(InputTest, ReleasesAndMaskedKeysAreNotQueued)
{
    // The argument is a mask of qualifiers to ignore. Code 0x90 is a release because bit 7 is set,
    // and 0x0041 shares bit 0x0040 with the mask, so of the three keys just 0x22 is queued.
    input_init(0x0040);
    type(0x90);
    type(0x21, 0x0041);
    type(0x22, 0x0001);
    EXPECT_EQ(key_available(), -1);
    EXPECT_EQ(get_key(), 0x00010022u);
    EXPECT_EQ(key_available(), 0);
}

TEST_F(InputTest, GetKeyWaitsForAKeyToArrive)
{
    plat_test_key_at(start_ns + 90000000, SDL_SCANCODE_W, 0);
    EXPECT_EQ(get_key(), 0x11u);
    EXPECT_GE(m.now_ns, start_ns + 90000000);
    // The wait may overrun the key's arrival by at most about one frame of 16.7 ms.
    EXPECT_LT(m.now_ns, start_ns + 90000000 + 17000000);
}

TEST_F(InputTest, KeysBecomeCharacters)
{
    // Either shift bit, 0x0001 or 0x0002, selects the shifted character, and 0x0004 raises
    // letters. With 0x0008 a letter or bracket keeps its low five bits: 'r' is 0x72 and gives 18,
    // whether shifted or not, while digits and '/' are unchanged. Keys without a character, and
    // releases, give 0.
    struct kc {
        uint8_t code;
        uint16_t qual;
        uint8_t want;
    };
    // clang-format off
    const kc cases[] = {
        {0x00, 0, '`'},         {0x00, 0x0002, '~'},   {0x01, 0, '1'},        {0x01, 0x0001, '!'},
        {0x0A, 0x0002, ')'},    {0x0D, 0x0001, '|'},   {0x0E, 0, 0},          {0x0F, 0, '0'},
        {0x0F, 0x0001, '0'},    {0x1D, 0x0001, '1'},   {0x1F, 0, '3'},        {0x2D, 0x0002, '4'},
        {0x3C, 0x0001, '.'},    {0x3F, 0, '9'},        {0x10, 0, 'q'},        {0x19, 0x0001, 'P'},
        {0x1B, 0x0001, '}'},    {0x20, 0x0004, 'A'},   {0x28, 0x0005, 'L'},   {0x2A, 0x0001, '"'},
        {0x2B, 0, 0},           {0x2C, 0x0001, 0},     {0x30, 0, 0},          {0x31, 0, 'z'},
        {0x37, 0x0002, 'M'},    {0x3A, 0x0001, '?'},   {0x3B, 0, 0},          {0x20, 0x0008, 1},
        {0x01, 0x0008, '1'},    {0x13, 0x0008, 18},    {0x13, 0x0009, 18},    {0x1A, 0x0008, 0x1B},
        {0x3A, 0x0008, '/'},    {0x90, 0, 0},          {0xA0, 0x0001, 0},     {0x40, 0x0008, ' '},
        {0x41, 0, 8},           {0x42, 0, 9},          {0x43, 0x0100, 13},    {0x44, 0, 13},
        {0x45, 0, 27},          {0x46, 0, 127},        {0x4A, 0x0100, '-'},   {0x5A, 0x0100, '('},
        {0x5B, 0x0100, ')'},    {0x5C, 0x0100, '/'},   {0x5D, 0x0100, '*'},   {0x5E, 0x0100, '+'},
        {0x4C, 0, 0},           {0x5F, 0, 0},          {0x47, 0, 0},
    };
    // clang-format on
    for (const kc& c : cases)
        EXPECT_EQ(key_to_ascii(uint32_t(c.qual) << 16 | c.code), c.want)
            << std::hex << "code " << int(c.code) << " qualifier " << c.qual;
}

TEST_F(InputTest, CtrlRAsksToAbort)
{
    type(0x13, 0x0009);
    poll_input();
    EXPECT_EQ(var_get(V_abort_request), 1);
    // The hot key is taken out of the queue when it is acted on, so the game never sees it as
    // input.
    EXPECT_EQ(var_get(V_key_queue_count), 0);
}

TEST_F(InputTest, PauseOutsideAGameIsConsumed)
{
    const uint64_t before = m.now_ns;
    type(0x19);
    type(0x21);
    poll_input();
    // One poll handles one key: the pause key is removed and the next stays queued. The clock
    // check below shows that no frame was waited for.
    EXPECT_EQ(var_get(V_key_queue_count), 1);
    EXPECT_EQ(var_get(V_drawer_hold), 0);
    EXPECT_LT(m.now_ns - before, 17000000u);
}

// A global, because the vertical blank server is a plain function. It records the hold value while
// the pause lasts, which cannot be seen from the test once poll_input returns.
int16_t hold_seen;
void note_hold() { hold_seen = var_get(V_drawer_hold); }

TEST_F(InputTest, PauseInAGameHoldsUntilTheNextKey)
{
    var_set(V_game_running, 1);
    var_set(V_drawer_hold, 3);
    hold_seen = 0;
    ahost_add_vbl_server(0, note_hold);
    type(0x19, 0x0001);
    // poll_input does not return until a key arrives, so the one that ends the pause has to be
    // scheduled beforehand. It is S, which would switch the sound on if it were treated as a hot
    // key.
    plat_test_key_at(start_ns + 500000000, SDL_SCANCODE_S, 0);
    poll_input();
    ahost_remove_vbl_server(note_hold);
    EXPECT_GE(m.now_ns, start_ns + 500000000);
    EXPECT_EQ(hold_seen, 1);
    // The pause sets the hold to 1 for its duration and then puts back the earlier value, here 3,
    // instead of clearing it.
    EXPECT_EQ(var_get(V_drawer_hold), 3);
    // The key that ends the pause is taken, not treated as a hot key.
    EXPECT_EQ(var_get(V_key_queue_count), 0);
    EXPECT_EQ(var_get(V_sound_enabled), 0);
}

TEST_F(InputTest, HotKeysFlipTheirSwitches)
{
    var_set(V_music_enabled, 1);
    type(0x37);
    poll_input();
    EXPECT_EQ(var_get(V_music_enabled), 0);
    type(0x37, 0x0001);
    poll_input();
    EXPECT_EQ(var_get(V_music_enabled), 1);
    type(0x21);
    poll_input();
    EXPECT_EQ(var_get(V_sound_enabled), 1);

    // Gearbox and gate only while a game runs.
    type(0x22);
    type(0x18);
    // Two polls for two keys. Outside a game both leave the queue without changing their switches,
    // or the later polls would meet them first.
    poll_input();
    poll_input();
    EXPECT_EQ(var_get(V_gearbox_mode), 0);
    EXPECT_EQ(var_get(V_gate_mode), 0);
    var_set(V_game_running, 1);
    type(0x22);
    poll_input();
    EXPECT_EQ(var_get(V_gearbox_mode), 1);
    // Switching the gearbox mode on also shows the knob, with -1 as true, and switching it off
    // hides it again.
    EXPECT_EQ(var_get(V_knob_visible), -1);
    type(0x22);
    poll_input();
    EXPECT_EQ(var_get(V_gearbox_mode), 0);
    EXPECT_EQ(var_get(V_knob_visible), 0);
    type(0x18);
    poll_input();
    EXPECT_EQ(var_get(V_gate_mode), 1);
}

TEST_F(InputTest, TheStickGivesTheGameCodes)
{
    // The expected code is given as an index into the fixture's table of joystick codes. A
    // diagonal has a code of its own and is not a sum of two directions.
    struct sc {
        std::vector<int> keys;
        int index;
    };
    const sc cases[] = {
        {{}, 0},
        {{SDL_SCANCODE_KP_8}, 4},
        {{SDL_SCANCODE_KP_2}, 1},
        {{SDL_SCANCODE_KP_4}, 12},
        {{SDL_SCANCODE_KP_6}, 3},
        {{SDL_SCANCODE_KP_7}, 8},
        {{SDL_SCANCODE_KP_9}, 7},
        {{SDL_SCANCODE_KP_1}, 13},
        {{SDL_SCANCODE_KP_3}, 2},
    };
    for (const sc& c : cases) {
        for (int k : c.keys)
            hold(k);
        EXPECT_EQ(joy_dir(), fixture_joy_code(c.index)) << c.index;
        EXPECT_EQ(var_get(V_joy_code), fixture_joy_code(c.index));
        // Held keys stay down until released, so without this the next case would see two
        // directions at once.
        for (int k : c.keys)
            hold(k, false);
    }
    EXPECT_EQ(joy_fire(), 0);
    hold(SDL_SCANCODE_RCTRL);
    EXPECT_EQ(joy_fire(), 1);
    EXPECT_EQ(var_get(V_fire_held), 1);
}

TEST_F(InputTest, ReadingTheStickLeavesTheKeptValues)
{
    // 77 and 5 are markers. joy_dir() and joy_fire() store what they read in these variables,
    // while read_joy() and read_fire() must leave them untouched.
    var_set(V_joy_code, 77);
    var_set(V_fire_held, 5);
    hold(SDL_SCANCODE_KP_9);
    EXPECT_EQ(read_joy(), fixture_joy_code(7));
    EXPECT_EQ(read_fire(), 0);
    hold(SDL_SCANCODE_KP_9, false);
    hold(SDL_SCANCODE_KP_2);
    hold(SDL_SCANCODE_RCTRL);
    EXPECT_EQ(read_joy(), fixture_joy_code(1));
    EXPECT_EQ(read_fire(), 1);
    EXPECT_EQ(var_get(V_joy_code), 77);
    EXPECT_EQ(var_get(V_fire_held), 5);
}

TEST_F(InputTest, TheServerCountsTicksAndHidesTheKnob)
{
    var_set(V_vbl_count, 41);
    var_set(V_knob_visible, -1);
    var_set(V_knob_timer, 2);
    vbl_server();
    EXPECT_EQ(var_get(V_knob_visible), -1);
    // The timer is set to 0 by hand, so the next tick finds it expired and hides the knob. The
    // tick count still goes up on both calls, from 41 to 43.
    var_set(V_knob_timer, 0);
    vbl_server();
    EXPECT_EQ(var_get(V_knob_visible), 0);
    EXPECT_EQ(var_get(V_vbl_count), 43);
}

TEST_F(InputTest, TheGateHookFiresOncePerDirectionChange)
{
    constexpr uint32_t MOVES = 0x40000;
    // The table has 16 bytes for each of nine directions. The values run from 200 down to 57, so
    // they are all different and none is 0, and a recorded cell shows exactly which entry was
    // read.
    for (int i = 0; i < 144; i++)
        amem_wr8(MOVES + uint32_t(i), uint8_t(200 - i));
    var_set(V_gate_moves, MOVES);
    var_set(V_gate_cell, 0, 2);
    var_set(V_gate_cell, 1, 1);
    vbl_gate_select = record_gate;
    hold(SDL_SCANCODE_RCTRL);

    // Gate mode off: fire never shifts.
    hold(SDL_SCANCODE_KP_8);
    vbl_server();
    EXPECT_TRUE(gate_calls.empty());
    EXPECT_EQ(var_get(V_knob_visible), 0);

    // The stick is already up and fire is held, so the first of these three ticks reports the
    // shift and the other two stay silent.
    var_set(V_gate_mode, 1);
    for (int i = 0; i < 3; i++)
        vbl_server();
    hold(SDL_SCANCODE_KP_8, false);
    hold(SDL_SCANCODE_KP_6);
    vbl_server();
    vbl_server();
    const int up = fixture_gate_dir(4), right = fixture_gate_dir(3);
    // The entry is cell[1] + cell[0] * 4 + direction * 16, or 9 + direction * 16 here; direction 1
    // would read entry 25, which holds 175. record_gate moves nothing, so the cell is still the
    // same for the second call.
    EXPECT_EQ(gate_calls, (std::vector<int>{200 - (1 + 2 * 4 + up * 16), 200 - (1 + 2 * 4 + right * 16)}));
    EXPECT_EQ(var_get(V_gate_dir), right);
    EXPECT_EQ(var_get(V_knob_visible), -1);

    // A knob still on its way keeps asking; a centred stick never does.
    var_set(V_knob_target_x, 9);
    vbl_server();
    EXPECT_EQ(gate_calls.size(), 3u);
    hold(SDL_SCANCODE_KP_6, false);
    vbl_server();
    EXPECT_EQ(gate_calls.size(), 3u);
    EXPECT_EQ(var_get(V_gate_dir), 0);
}

TEST_F(InputTest, InstallingTheServerRunsItEveryTick)
{
    var_set(V_vbl_count, 7);
    vbl_install();
    for (int i = 1; i <= 3; i++)
        pump_at(uint64_t(i) * 16666667);
    vbl_remove();
    // A fourth tick after the server is removed must not be counted: 7 + 3 stays 10.
    pump_at(4 * uint64_t(16666667));
    EXPECT_EQ(var_get(V_vbl_count), 10);
}

TEST_F(InputTest, RandomNumbersFollowTheBeam)
{
    // 60 whole frames: the beam is at the top.
    m.now_ns = 999999960;
    // 999999960 ns is 60 frames of 16666666 ns. The number depends on the beam position taken from
    // this clock, so a fixed time gives a fixed result.
    EXPECT_EQ(rand16(), 0xFCCD);
    EXPECT_EQ(var_get(V_rand_seeded), -1);
    // 5 ms later the beam is at line 78, clock 136.
    m.now_ns += 5000000;
    EXPECT_EQ(rand16(), 0xE544);
    EXPECT_EQ(uint16_t(var_get(V_rand_seed)), 0xE544);
}

TEST_F(InputTest, DelaysCountInFiftiethsOfASecond)
{
    const uint64_t before = m.now_ns;
    // Three fiftieths of a second are 60 ms, and the delay may overrun by less than 1 ms.
    dos_Delay(3);
    EXPECT_GE(m.now_ns - before, 60000000u);
    EXPECT_LT(m.now_ns - before, 61000000u);
    // Set to a nonzero value so that the reset done by quit_requested() can be seen.
    var_set(V_quit_poll_mark, 5);
    EXPECT_EQ(quit_requested(), 0);
    EXPECT_EQ(var_get(V_quit_poll_mark), 0);
}

TEST(Fixed, ArithmeticKeepsThe68000Results)
{
    // The smallest value has no positive counterpart in its width, so it comes back unchanged; the
    // same holds for abs_l.
    EXPECT_EQ(abs_w(-32768), -32768);
    EXPECT_EQ(abs_w(-7), 7);
    EXPECT_EQ(abs_w(9), 9);
    EXPECT_EQ(abs_l(INT_MIN), INT_MIN);
    EXPECT_EQ(abs_l(-100000), 100000);
    // Dividing by zero gives 0, and INT_MIN by -1 wraps back to INT_MIN; with the plain C++
    // operator both would be undefined. Other quotients are cut toward zero, so -7 / 2 is -3.
    EXPECT_EQ(ldiv_68k(7, 0), 0);
    EXPECT_EQ(ldiv_68k(-7, 2), -3);
    EXPECT_EQ(ldiv_68k(7, -2), -3);
    EXPECT_EQ(ldiv_68k(-9, -4), 2);
    EXPECT_EQ(ldiv_68k(INT_MIN, -1), INT_MIN);
}

TEST(Fixed, SinesComeFromTheTable)
{
    amem_set(0, 0, AMEM_SIZE);
    put_input_tables_amiga();
    // sin_deg takes degrees with 16 fraction bits, while cos_deg takes whole degrees and reads the
    // sine a quarter turn away: cos_deg(-30) is the entry for 60.
    EXPECT_EQ(cos_deg(0), sin_deg(90 << 16));
    EXPECT_EQ(cos_deg(0), fixture_sine(90));
    EXPECT_EQ(cos_deg(-30), fixture_sine(60));
    EXPECT_EQ(cos_deg(90), fixture_sine(0));
    EXPECT_EQ(sin_deg(37 << 16), fixture_sine(37));
    // A quarter of the way from 37 to 38 degrees.
    const int step = fixture_sine(38) - fixture_sine(37);
    // The fraction 0x4000 is a quarter of 0x10000, so a quarter of the step to the next entry is
    // added.
    EXPECT_EQ(sin_deg(37 << 16 | 0x4000), fixture_sine(37) + step / 4);
    // 120 degrees reads the entry of 60 and interpolates toward 61.
    const int step60 = fixture_sine(61) - fixture_sine(60);
    EXPECT_EQ(sin_deg(120 << 16 | 0x8000), fixture_sine(60) + step60 / 2);
    // The whole part is a signed byte: from 128 degrees on it reads as
    // negative, and its low seven bits pick the entry, as in the game.
    EXPECT_EQ(sin_deg(150 << 16), fixture_sine(22));
}

}  // namespace
