#include "keybind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// SDL scancode numbers used below.
constexpr int SC_W = 26, SC_Q = 20, SC_UP = 82, SC_DOWN = 81;
constexpr int SC_LCTRL = 224, SC_LSHIFT = 225;

std::set<int> held;
bool fake_down(int sc) { return held.count(sc) != 0; }

// Every test starts from the defaults of the DOS action set.
std::string reset_list()
{
    std::string list;
    for (const kb_action& a : kb_actions)
        list += std::string(a.name) + "=" + std::to_string(a.default_code) + ",";
    return list;
}

class Keybind : public ::testing::Test {
protected:
    void SetUp() override
    {
        kb_init(1);
        ASSERT_TRUE(kb_parse(reset_list().c_str()));
        kb_set_active(false);
        held.clear();
        kb_set_key_state(fake_down);
    }
};

TEST_F(Keybind, ListItemsAreJudgedOneByOne)
{
    struct Case {
        const char* list;
        bool ok;
        uint16_t accelerate;  // key of action 0 afterwards
    } cases[] = {
        {"accelerate=0x148", true, 0x148},
        {"accelerate=328", true, 0x148},
        {"accelerate=0510", true, 0x148},
        {"accelerate=0x4800", false, 0x148},  // 0x800 is outside the key space
        {"accelerate=0x11x", false, 0x148},   // characters after the number
        {"accelerate", false, 0x148},         // no "="
        {",,accelerate=0x11,", true, 0x11},   // empty items are skipped
        {"", true, 0x148},
        {"accelerate=0x11,bogus=1", false, 0x11},  // the good item before stays
        {"Accelerate=0x11", false, 0x148},         // names compare exactly
        {"accelerate=", true, 0},                  // empty number clears
        {"accelerate= 0x11", true, 0x11},          // blanks as the standard conversion takes them
        {"accelerate=0x7fff", false, 0x148},
        {"accelerate=0x717F", true, 0x717F},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kb_parse("accelerate=0x148"));
        EXPECT_EQ(kb_parse(c.list), c.ok) << c.list;
        EXPECT_EQ(kb_code(0), c.accelerate) << c.list;
    }
}

TEST_F(Keybind, OnlyTheFirst1023CharactersAreRead)
{
    std::string list(1010, ',');
    list += "brake=0x11";  // ends at character 1020: read whole
    EXPECT_TRUE(kb_parse(list.c_str()));
    EXPECT_EQ(kb_code(1), 0x11);

    std::string cut(1013, ',');
    cut += "brake=0x1234";  // cut after "brake=0x12", which is valid
    EXPECT_TRUE(kb_parse(cut.c_str()));
    EXPECT_EQ(kb_code(1), 0x12);

    std::string bad(1020, ',');
    bad += "brake=1";  // cut to "bra": no "="
    EXPECT_FALSE(kb_parse(bad.c_str()));
}

TEST_F(Keybind, MovedKeyReplacesAndSwallowsTheDefault)
{
    ASSERT_TRUE(kb_parse("accelerate=0x11"));
    bool swallow = true;
    EXPECT_EQ(kb_lookup(0x11, &swallow), 0);
    EXPECT_FALSE(swallow);
    EXPECT_EQ(kb_lookup(0x148, &swallow), -1);
    EXPECT_TRUE(swallow);
    EXPECT_EQ(kb_lookup(0x1011, &swallow), -1);  // Shift+W is not W
    EXPECT_FALSE(swallow);
    EXPECT_EQ(kb_lookup(KB_SHIFT, &swallow), -1);  // a modifier alone
    EXPECT_FALSE(swallow);
}

TEST_F(Keybind, ClearedKeyIsSwallowed)
{
    ASSERT_TRUE(kb_parse("brake="));
    bool swallow = false;
    EXPECT_EQ(kb_lookup(0x150, &swallow), -1);
    EXPECT_TRUE(swallow);
    EXPECT_EQ(kb_lookup(0, &swallow), -1);
    EXPECT_FALSE(swallow);
}

TEST_F(Keybind, ActionsOutsideTheSetAreStoredButNeverMatched)
{
    ASSERT_TRUE(kb_parse("fire=0x11,music=0x12"));
    EXPECT_EQ(kb_code(6), 0x11);
    bool swallow = true;
    EXPECT_EQ(kb_lookup(0x11, &swallow), -1);
    EXPECT_EQ(kb_lookup(0x39, &swallow), -1);  // fire's default, not in the DOS set
    EXPECT_FALSE(swallow);
    EXPECT_EQ(kb_lookup(0x1E, &swallow), 4);  // shift_up is
}

TEST_F(Keybind, FirstActionInOrderWinsATie)
{
    ASSERT_TRUE(kb_parse("gate=0x11,brake=0x11"));
    bool swallow;
    EXPECT_EQ(kb_lookup(0x11, &swallow), 1);
}

TEST_F(Keybind, HeldUsesCurrentKeysOnlyWhileActive)
{
    ASSERT_TRUE(kb_parse("accelerate=0x11"));
    held = {SC_UP};
    EXPECT_TRUE(kb_held(0));
    kb_set_active(true);
    EXPECT_FALSE(kb_held(0));
    held = {SC_W};
    EXPECT_TRUE(kb_held(0));
    held = {SC_W, SC_DOWN};
    EXPECT_TRUE(kb_held(1));
}

TEST_F(Keybind, HeldNeedsTheCodesModifiersAndAllowsMore)
{
    ASSERT_TRUE(kb_parse("accelerate=0x2010"));
    kb_set_active(true);
    held = {SC_Q};
    EXPECT_FALSE(kb_held(0));
    held = {SC_Q, SC_LCTRL, SC_LSHIFT};
    EXPECT_TRUE(kb_held(0));
    ASSERT_TRUE(kb_parse("accelerate="));
    EXPECT_FALSE(kb_held(0));  // no key at all
}

TEST(KeybindMap, ScancodesMapToSetOneCodes)
{
    // clang-format off
    struct Case {
        int sc;
        uint16_t part;
    } cases[] = {
        {4, 0x1E},     {29, 0x2C},   {30, 0x02},   {39, 0x0B},  {40, 0x1C},  {41, 0x01},
        {44, 0x39},    {49, 0x2B},   {50, 0},      {56, 0x35},  {57, 0x3A},  {58, 0x3B},
        {67, 0x44},    {68, 0x57},   {69, 0x58},   {70, 0},     {71, 0x46},  {72, 0},
        {74, 0x147},   {82, 0x148},  {83, 0x45},   {84, 0x135}, {88, 0x11C}, {89, 0x4F},
        {96, 0x48},    {98, 0x52},   {99, 0x53},   {224, 0x1D}, {228, 0x11D}, {230, 0x138},
        {227, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(kb_key(c.sc), c.part) << c.sc;

    // No two platform keys share a key part, so the reverse map is exact.
    std::set<uint16_t> seen;
    for (int sc = 0; sc < 512; sc++) {
        uint16_t part = kb_key(sc);
        if (part == 0)
            continue;
        EXPECT_TRUE(seen.insert(part).second) << sc;
        EXPECT_EQ(kb_scancode_of(part), sc);
    }
}

TEST(KeybindMap, ModifierStateFolds)
{
    EXPECT_EQ(kb_mods(0x0002), KB_SHIFT);  // right Shift
    EXPECT_EQ(kb_mods(0x0040 | 0x0200), KB_CTRL | KB_ALT);
    EXPECT_EQ(kb_mods(0x1000 | 0x2000), 0);  // Num and Caps Lock
}

}  // namespace
