/*
 * Runs text_input_line on scripted keys and checks the returned text, the elapsed ticks and the
 * recorded drawing. Each test schedules its input first and then calls edit, which blocks until
 * Return, a joystick button or the time-out ends the line. Every edit also replays draw_calls to
 * check the cursor.
 */
#include "draw_record.h"
#include "input_fixture.h"

#include <set>
#include <utility>

namespace {

constexpr unsigned SHIFT = SDL_KMOD_LSHIFT;
constexpr int16_t X = 184, Y = 180;

class InputLine : public InputTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; draw_calls is shared between tests, so calls left from
        // an earlier one must go.
        InputTest::SetUp();
        draw_calls.clear();
    }
    std::string edit(int length, uint16_t timeout = 3000)
    {
        // The buffer is filled with 'q' so that a missing terminator or missing blank padding
        // shows up.
        std::vector<char> text(size_t(length) + 1, 'q');
        EXPECT_EQ(text_input_line(text.data(), length, X, Y, timeout), 0);
        EXPECT_EQ(text[size_t(length)], '\0');
        check_cursor();
        return text.data();
    }
    // The XORed cursor is never left behind: it is off whenever the text is
    // drawn and at the end, and at most one is ever shown.
    void check_cursor()
    {
        std::set<std::pair<int, int>> shown;
        for (const draw_call& c : draw_calls) {
            if (c.kind == draw_call::text) {
                EXPECT_TRUE(shown.empty()) << "text drawn over the cursor";
                EXPECT_EQ(c.x, X);
                EXPECT_EQ(c.y, Y);
                continue;
            }
            EXPECT_EQ(c.y, Y);
            EXPECT_EQ((c.x - X) % 8, 0);
            const auto cell = std::make_pair(c.x, c.n);
            // Drawing the same glyph twice at one place removes it, so each call toggles its
            // entry. A cursor that moves or changes glyph without being erased first leaves two
            // entries.
            if (!shown.erase(cell))
                shown.insert(cell);
            EXPECT_LE(shown.size(), 1u);
        }
        EXPECT_TRUE(shown.empty()) << "cursor left on the screen";
    }
    std::vector<std::string> texts_drawn()
    {
        std::vector<std::string> t;
        for (const draw_call& c : draw_calls)
            if (c.kind == draw_call::text)
                t.push_back(c.str);
        return t;
    }
};

TEST_F(InputLine, InsertThenDeleteAtTheFirstPosition)
{
    type({SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D}, SHIFT);
    type({SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_INSERT});
    type({SDL_SCANCODE_X}, SHIFT);
    type({SDL_SCANCODE_LEFT, SDL_SCANCODE_DELETE, SDL_SCANCODE_RETURN});
    EXPECT_EQ(edit(5), "ABCD ");
    // One text for the blank line and one per change; moving the cursor or pressing Insert redraws
    // no text.
    const std::vector<std::string> expected = {"     ", "A    ", "AB   ", "ABC  ", "ABCD ", "XABCD", "ABCD "};
    EXPECT_EQ(texts_drawn(), expected);
    // The cursor glyph: overwrite first, insert after the Insert key.
    EXPECT_EQ(draw_calls[1].n, 2);
    EXPECT_EQ(draw_calls.back().n, 8);
}

TEST_F(InputLine, TheLastPositionIsOverwritten)
{
    // With length 3 the cursor stays on the last position, so D replaces C: "abd". Backspace then
    // blanks the B without shifting the rest.
    type({SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D});
    type({SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RETURN});
    EXPECT_EQ(edit(3), "a d");
}

TEST_F(InputLine, InsertingDropsTheLastCharacter)
{
    // The 9 pushes "123" to "912", losing the 3; the cursor then stops at the last position, where
    // 8 replaces the 2.
    type({SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_HOME, SDL_SCANCODE_LEFT,
          SDL_SCANCODE_LEFT, SDL_SCANCODE_INSERT, SDL_SCANCODE_9, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT,
          SDL_SCANCODE_8, SDL_SCANCODE_RETURN});
    EXPECT_EQ(edit(3), "918");
}

TEST_F(InputLine, KeysOutsideTheCharacterRangeAreIgnored)
{
    // '{' (0x7B) lies above the accepted range; Backspace at the start and
    // Delete at the end change nothing.
    type({SDL_SCANCODE_BACKSPACE});
    type({SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_Z}, SHIFT);
    type({SDL_SCANCODE_F1, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DELETE, SDL_SCANCODE_RETURN});
    EXPECT_EQ(edit(3), "Z  ");
}

TEST_F(InputLine, TimeOutReturnsTheBlankPaddedLine)
{
    type({SDL_SCANCODE_O, SDL_SCANCODE_K});
    EXPECT_EQ(edit(15), "ok             ");
    // The time-out runs from the last key, which arrives at tick 2.
    EXPECT_EQ(ticks, 2 + 3000);
}

TEST_F(InputLine, EscOnlyRestartsTheTimeOut)
{
    press_at(2000, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(edit(4), "    ");
    EXPECT_EQ(ticks, 5000);
}

TEST_F(InputLine, AJoystickButtonEndsTheEdit)
{
    img_set(P_joystick_on, 1);
    connect_pad();
    type({SDL_SCANCODE_Q});
    at(50, [this] { m.pad.south = true; });
    EXPECT_EQ(edit(2), "q ");
    // The button ends the edit at once and keeps the text typed so far.
    EXPECT_EQ(ticks, 50);
}

}  // namespace
