// Raw keys, qualifiers, bindings, full screen and the joystick of the Amiga
// host, on the test machine.

#include "ahost_fixture.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <vector>

namespace {

struct key_seen {
    uint16_t code, qualifier;
    bool operator==(const key_seen&) const = default;
};
// The host takes a plain function as its handler, so the keys it hands on are gathered in this
// shared list.
std::vector<key_seen> keys_seen;
void record_key(uint16_t code, uint16_t qualifier) { keys_seen.push_back({code, qualifier}); }

class AhostKeys : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        keys_seen.clear();
        ahost_set_key_handler(record_key);
    }
    // The bindings set by kb_parse outlast a test, so the three actions rebound below are put back
    // here; a test that moves another action must add it to this list.
    void TearDown() override
    {
        // Back to the defaults for the next test.
        ASSERT_TRUE(kb_parse("pause=0x19,accelerate=0x148,fire=0x39"));
        AhostTest::TearDown();
    }
    // The list is cleared before the event is sent, so the result holds what this one event made
    // the handler see; an empty result means that no key was handed on.
    std::vector<key_seen> press(int scancode, unsigned mods = 0, bool down = true, bool repeat = false)
    {
        keys_seen.clear();
        plat_test_key(scancode, mods, down, repeat);
        process_events();
        return keys_seen;
    }
};

using seen = std::vector<key_seen>;

struct key_case {
    int scancode;
    unsigned mods;
    bool down, repeat;
    seen want;
};

TEST_F(AhostKeys, AKeyArrivesWhileEveryPumpHasATickToRun)
{
    // Each pump below runs a tick, so none of them waits; the key must still
    // be gathered and handed on.
    plat_test_key_at(start_ns + 20000000, SDL_SCANCODE_Q, 0);
    // Ticks fall due at 16666666, 33333333 and 50000000 ns and the pumps come 1 ns after each; the
    // key, timed at 20 ms, lies between the first and the second.
    for (int i = 1; i <= 3; i++)
        pump_at(uint64_t(i) * 16666667);
    EXPECT_EQ(ahost_vbl_count(), 3u);
    EXPECT_EQ(keys_seen, (seen{{0x10, 0}}));
}

TEST_F(AhostKeys, KeysBecomeRawKeysWithQualifiers)
{
    // A release is the key's code with 0x80 added: Q gives 0x10 down and 0x90 up. The qualifier
    // comes from the modifiers passed with the event, not from the key itself: right Shift and
    // Caps give 0x0002 + 0x0004 = 0x0006, while left Ctrl without modifiers gives 0x63 with 0.
    // Keypad keys add 0x0100 and repeats 0x0200, so keypad Enter with left Alt is 0x0110.
    const key_case cases[] = {
        {SDL_SCANCODE_Q, 0, true, false, {{0x10, 0}}},
        {SDL_SCANCODE_Q, 0, false, false, {{0x90, 0}}},
        {SDL_SCANCODE_GRAVE, 0, true, false, {{0x00, 0}}},
        {SDL_SCANCODE_0, 0, true, false, {{0x0A, 0}}},
        {SDL_SCANCODE_L, SDL_KMOD_LSHIFT, true, false, {{0x28, 0x0001}}},
        {SDL_SCANCODE_M, SDL_KMOD_RSHIFT | SDL_KMOD_CAPS, true, false, {{0x37, 0x0006}}},
        {SDL_SCANCODE_SLASH, SDL_KMOD_RCTRL, true, false, {{0x3A, 0x0008}}},
        {SDL_SCANCODE_F1, SDL_KMOD_LCTRL | SDL_KMOD_LALT, true, false, {{0x50, 0x0018}}},
        {SDL_SCANCODE_F10, SDL_KMOD_RALT | SDL_KMOD_LGUI, false, false, {{0xD9, 0x0060}}},
        {SDL_SCANCODE_F11, SDL_KMOD_RGUI, true, false, {{0x5F, 0x0080}}},
        {SDL_SCANCODE_KP_7, 0, true, false, {{0x3D, 0x0100}}},
        {SDL_SCANCODE_KP_0, 0, false, false, {{0x8F, 0x0100}}},
        {SDL_SCANCODE_KP_MINUS, 0, true, false, {{0x4A, 0x0100}}},
        {SDL_SCANCODE_KP_RIGHTPAREN, 0, true, false, {{0x5B, 0x0100}}},
        {SDL_SCANCODE_KP_PLUS, 0, true, false, {{0x5E, 0x0100}}},
        {SDL_SCANCODE_KP_ENTER, SDL_KMOD_LALT, true, false, {{0x43, 0x0110}}},
        {SDL_SCANCODE_DELETE, 0, true, true, {{0x46, 0x0200}}},
        {SDL_SCANCODE_NONUSHASH, 0, true, false, {{0x2B, 0}}},
        {SDL_SCANCODE_NONUSBACKSLASH, 0, true, false, {{0x30, 0}}},
        {SDL_SCANCODE_LEFT, 0, true, false, {{0x4F, 0}}},
        {SDL_SCANCODE_RCTRL, SDL_KMOD_RCTRL, true, false, {{0x63, 0x0008}}},
        {SDL_SCANCODE_LCTRL, 0, true, false, {{0x63, 0}}},
        {SDL_SCANCODE_RGUI, 0, false, false, {{0xE7, 0}}},
        {SDL_SCANCODE_F12, 0, true, false, {}},
        {SDL_SCANCODE_HOME, 0, true, false, {}},
        {SDL_SCANCODE_KP_5, 0, true, false, {{0x2E, 0x0100}}},
    };
    for (const key_case& c : cases)
        EXPECT_EQ(press(c.scancode, c.mods, c.down, c.repeat), c.want) << "scancode " << c.scancode;
}

TEST_F(AhostKeys, WithoutAHandlerKeysAreIgnored)
{
    ahost_set_key_handler(nullptr);
    EXPECT_TRUE(press(SDL_SCANCODE_Q).empty());
}

// A key held when an error box is due would answer it at once: the box
// opens once the key is let go, over the window, the servers running
// meanwhile; the key's repeats reach the handler as ever (the game drops
// them).
TEST_F(AhostKeys, AnErrorBoxOpensOnceTheHeldKeyIsLetGo)
{
    // 2.21 * 60 is 132.6, hence the 132 whole ticks below. The first repeat comes after 500 ms and
    // the others 33 ms apart, the last at 500 + 51 * 33 = 2183 ms: 52 repeats and the press make
    // 53 keys.
    const uint64_t release = start_ns + 2210000000;
    plat_test_hold(SDL_SCANCODE_RETURN, 0, start_ns, release, 500000000, 33000000);
    ahost_error_box("NOT SAVED");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].text, "NOT SAVED");
    EXPECT_TRUE(m.boxes[0].over_window);
    EXPECT_EQ(m.boxes[0].at_ns, release);
    // 2.21 s of the 60 Hz clock.
    EXPECT_EQ(ahost_vbl_count(), 132u);
    // The press and the repeats until it was let go, one every 33 ms from
    // 0.5 s on; the release came with the box and went with it.
    ASSERT_EQ(keys_seen.size(), 53u);
    EXPECT_EQ(keys_seen[0], (key_seen{0x44, 0}));
    for (size_t i = 1; i < keys_seen.size(); i++)
        EXPECT_EQ(keys_seen[i], (key_seen{0x44, 0x0200})) << i;
}

TEST_F(AhostKeys, AltReturnTogglesFullScreenOncePerPress)
{
    // Either Alt key works, and the host swallows press, repeat and release alike, so no Return
    // reaches the handler. Only a first press toggles; otherwise holding the keys would flip the
    // screen over and over.
    EXPECT_TRUE(press(SDL_SCANCODE_RETURN, SDL_KMOD_LALT).empty());
    EXPECT_EQ(m.fullscreen_toggles, 1);
    EXPECT_TRUE(press(SDL_SCANCODE_RETURN, SDL_KMOD_LALT, true, true).empty());
    EXPECT_TRUE(press(SDL_SCANCODE_RETURN, SDL_KMOD_RALT, false).empty());
    EXPECT_EQ(m.fullscreen_toggles, 1);
    EXPECT_TRUE(press(SDL_SCANCODE_RETURN, SDL_KMOD_RALT).empty());
    EXPECT_EQ(m.fullscreen_toggles, 2);
    EXPECT_EQ(press(SDL_SCANCODE_RETURN), (seen{{0x44, 0}}));
    EXPECT_EQ(m.fullscreen_toggles, 2);
}

TEST_F(AhostKeys, BoundActionsSendTheGamesKeys)
{
    kb_set_active(true);
    // Binding numbers are not the raw key codes the handler gets: K is 0x25 here and 0x27 there. A
    // bound press sends the action's own code, 0x19 for pause.
    ASSERT_TRUE(kb_parse("pause=0x25"));  // K
    EXPECT_EQ(press(SDL_SCANCODE_K), (seen{{0x19, 0}}));
    EXPECT_EQ(press(SDL_SCANCODE_K, SDL_KMOD_LSHIFT), (seen{{0x27, 0x0001}})) << "Shift+K is another key";
    EXPECT_EQ(press(SDL_SCANCODE_K, 0, true, true), (seen{{0x19, 0x0200}}));
    // The release is K's raw code 0x27 plus 0x80, so the handler gets no release for the 0x19 that
    // the press sent.
    EXPECT_EQ(press(SDL_SCANCODE_K, 0, false), (seen{{0xA7, 0}})) << "releases are the key's own";
    EXPECT_TRUE(press(SDL_SCANCODE_P).empty()) << "the default key of a moved action is swallowed";
    EXPECT_EQ(press(SDL_SCANCODE_D), (seen{{0x22, 0}})) << "gearbox on its default key";
    EXPECT_EQ(press(SDL_SCANCODE_M), (seen{{0x37, 0}}));
    EXPECT_EQ(press(SDL_SCANCODE_S), (seen{{0x21, 0}}));
    EXPECT_EQ(press(SDL_SCANCODE_O), (seen{{0x18, 0}}));
    EXPECT_TRUE(press(SDL_SCANCODE_SPACE).empty()) << "fire is polled: its key sends nothing";
    EXPECT_TRUE(press(SDL_SCANCODE_UP).empty());
    // Switching the bindings off leaves the parsed ones unused: K and Space send their raw codes
    // again.
    kb_set_active(false);
    EXPECT_EQ(press(SDL_SCANCODE_K), (seen{{0x27, 0}}));
    EXPECT_EQ(press(SDL_SCANCODE_SPACE), (seen{{0x40, 0}}));
}

struct stick {
    bool up, down, left, right, fire;
    bool operator==(const stick&) const = default;
};

stick read_stick()
{
    // The fields start as false, so a direction the host left unwritten would read as not pressed.
    // The return value is checked against the fire field on each read.
    stick s{};
    const bool fire = ahost_joystick(&s.up, &s.down, &s.left, &s.right, &s.fire);
    EXPECT_EQ(fire, s.fire);
    return s;
}

TEST_F(AhostKeys, JoystickFromKeys)
{
    // A diagonal keypad key counts as two directions, and opposite directions cancel on each axis:
    // 9 (up, right) with 1 (down, left) gives a centred stick. Right Ctrl fires and left Ctrl does
    // not.
    const struct {
        std::vector<int> keys;
        stick want;
    } cases[] = {
        {{}, {}},
        {{SDL_SCANCODE_UP}, {true, false, false, false, false}},
        {{SDL_SCANCODE_KP_7}, {true, false, true, false, false}},
        {{SDL_SCANCODE_KP_3}, {false, true, false, true, false}},
        {{SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_1}, {false, false, false, false, false}},
        {{SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2}, {false, false, false, false, false}},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}, {false, true, true, false, false}},
        {{SDL_SCANCODE_KP_6, SDL_SCANCODE_SPACE}, {false, false, false, true, true}},
        {{SDL_SCANCODE_RCTRL}, {false, false, false, false, true}},
        {{SDL_SCANCODE_KP_0}, {false, false, false, false, true}},
        {{SDL_SCANCODE_LCTRL}, {}},
    };
    for (const auto& c : cases) {
        // Held keys stay down until they are changed, so each case starts by letting go of all of
        // them.
        for (bool& h : m.held)
            h = false;
        for (int k : c.keys)
            m.held[k] = true;
        EXPECT_EQ(read_stick(), c.want) << (c.keys.empty() ? 0 : c.keys[0]);
    }
    kb_set_active(true);
    ASSERT_TRUE(kb_parse("accelerate=0x1E,fire=0x1C"));  // A, Return
    for (bool& h : m.held)
        h = false;
    m.held[SDL_SCANCODE_A] = true;
    m.held[SDL_SCANCODE_RETURN] = true;
    EXPECT_EQ(read_stick(), (stick{true, false, false, false, true}));
}

TEST_F(AhostKeys, JoystickFromTheGamepad)
{
    m.pad = {};
    // This is one step past the limit: the stick counts only beyond 12000 either way, and negative
    // y is up. It is pushed before the pad is announced, so the first read shows that an unopened
    // pad is not consulted.
    m.pad.left_y = -12001;
    EXPECT_EQ(read_stick(), stick{}) << "no gamepad open yet";
    plat_test_event(PLAT_EV_GAMEPAD_ADDED, 7);
    EXPECT_EQ(read_stick(), (stick{true, false, false, false, false}));
    // Pad fields: d-pad up, down, left, right, south, east, stick x, y.
    const struct {
        plat_pad pad;
        stick want;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, -12000}, {}},
        {{0, 0, 0, 0, 0, 0, 0, 12001}, {false, true, false, false, false}},
        {{0, 0, 0, 0, 0, 0, 0, 12000}, {}},
        {{0, 0, 0, 0, 0, 0, -12001, 0}, {false, false, true, false, false}},
        {{0, 0, 0, 0, 0, 0, 12001, 0}, {false, false, false, true, false}},
        {{0, 0, 0, 0, 0, 0, 12000, 0}, {}},
        {{1, 0, 0, 0, 0, 0, 0, 30000}, {}},
        {{0, 0, 1, 0, 0, 0, 0, 0}, {false, false, true, false, false}},
        {{0, 0, 0, 1, 1, 0, 0, 0}, {false, false, false, true, true}},
        {{0, 0, 0, 0, 0, 1, 0, 0}, {false, false, false, false, true}},
        {{0, 1, 0, 0, 0, 0, 0, 0}, {false, true, false, false, false}},
    };
    // The case with d-pad up and the stick at 30000, which is down, comes out centred: pad and
    // stick are combined before opposites cancel.
    for (const auto& c : cases) {
        m.pad = c.pad;
        EXPECT_EQ(read_stick(), c.want);
    }
    plat_test_event(PLAT_EV_GAMEPAD_ADDED, 8);
    process_events();
    EXPECT_EQ(m.gamepad_id, 7u) << "a second gamepad is not opened";
    plat_test_event(PLAT_EV_GAMEPAD_REMOVED, 8);
    process_events();
    EXPECT_EQ(m.gamepad_id, 7u);
    plat_test_event(PLAT_EV_GAMEPAD_REMOVED, 7);
    // East would read as fire if the host still consulted the removed pad.
    m.pad.east = true;
    EXPECT_EQ(read_stick(), stick{});
    EXPECT_EQ(m.gamepad_id, 0u);
}

}  // namespace
