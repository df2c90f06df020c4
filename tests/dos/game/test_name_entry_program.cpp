// The high-score name entry as the program shows it on the synthetic game:
// the title left to time out, its table asks for a name (a table whose
// last entry is below no points at all lets anyone in), a letter typed.

#include "program_test.h"

#include "score_table.h"
#include "shown_picture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t FRAME = VK_BUILD == VK_BUILD_EGA ? 15 : 3;
// The field and the frame around it, as the name entry draws them.
constexpr int FIELD_X = 184, FIELD_Y = 180, FRAME_X0 = 172, FRAME_X1 = 316, FRAME_Y0 = 175, FRAME_Y1 = 190;

struct pixel {
    int x, y, colour;
};

void PrintTo(const pixel& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ") colour " << p.colour; }

// Whether a pixel of the rows below the field's glyphs shows what it
// should with the cursor on `cell`: the cursor's bar, the frame's sides
// (one pixel wide) and bottom, and nothing else.
bool as_expected_below(int x, int y, int cell, int colour)
{
    const int cursor_x = FIELD_X + 8 * cell, bar_y = FIELD_Y + FLOW_CURSOR_BAR_ROW;
    if (y >= bar_y && y < bar_y + FLOW_CURSOR_ROWS && x >= cursor_x && x < cursor_x + 8)
        return colour == stage_colour(int8_t(FLOW_CURSOR_COLOUR));
    if (y > FRAME_Y1)
        return colour == 0;
    if (x == FRAME_X0 || x == FRAME_X1 || (y == FRAME_Y1 && x >= FRAME_X0 && x <= FRAME_X1))
        return colour == FRAME;
    return colour == 0;
}

// The frame's sides as the player sees them, on every row between its top
// and its bottom: a single line at each side's column that stands out from
// the paper, and the paper in the rest of the side's byte and the byte
// either side of it. Gives the first pixel that is not so, or none.
std::vector<pixel> twin_side_pixels()
{
    std::vector<pixel> stray;
    const uint32_t paper = shown_colour(0, 199);
    for (int y = FRAME_Y0 + 1; y < FRAME_Y1; y++)
        for (const int side : {FRAME_X0, FRAME_X1})
            for (int x = (side & ~7) - 8; x < std::min((side & ~7) + 16, 320); x++) {
                const uint32_t c = shown_colour(x, y);
                const bool good = x == side ? shown_contrast(c, paper) >= 3 : c == paper;
                if (!good && stray.empty())
                    stray.push_back({x, y, int(c)});
            }
    return stray;
}

// The first pixels (up to ten) that differ from what the screen should
// show: above the texts (no car was chosen, so no picture) nothing, below
// the field's glyphs only the cursor and the frame.
std::vector<pixel> stray_pixels(int cell)
{
    std::vector<pixel> stray;
    for (int y = 0; y < 200; y++) {
        if (y >= 150 && y < FIELD_Y + 7)
            continue;  // the texts and the field
        for (int x = 0; x < 320; x++) {
            const int colour = gfx_screen_pixel(x, y);
            const bool good = y < 150 ? colour == 0 : as_expected_below(x, y, cell, colour);
            if (!good && stray.size() < 10)
                stray.push_back({x, y, colour});
        }
    }
    return stray;
}

class NameEntryProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        std::vector<score_row> rows(8, {"ANY", "CAR", 10});
        rows[7].points = -10;
        write_file(game_dir() + "/" + fixture_flow_data().scores_load_name, bytes_of(score_file(rows)));
    }
    static bytes bytes_of(const std::string& s) { return bytes(s.begin(), s.end()); }
    static bool cursor_on(int cell)
    {
        return gfx_screen_pixel(FIELD_X + 8 * cell, FIELD_Y + FLOW_CURSOR_BAR_ROW) == stage_colour(int8_t(FLOW_CURSOR_COLOUR));
    }

    enum class phase {
        title,
        shown,
        entry,
        typed,
        prompt
    };
    phase p = phase::title;
    std::vector<pixel> stray_first, stray_typed, twins;
    bool entry_seen = false, cursor_first = false, cursor_moved = false;

private:
    // A screen that never shows what is waited for (a name entry covered
    // in noise) is left with Enter after a while, so that the game ends:
    // the entry comes some 25 seconds after the start and waits 165.
    void next(phase to)
    {
        p = to;
        since = now();
    }
    bool waited(uint64_t ms) const { return now() - since > ms * MS; }

    void drive() override
    {
        switch (p) {
        case phase::title:
            if (name_entry_shown()) {
                entry_seen = true;
                stray_first = stray_pixels(0);
                cursor_first = cursor_on(0);
                next(phase::shown);
            } else if (waited(60000)) {
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                next(phase::typed);
            }
            break;
        case phase::shown:
            // Once the window has had time to show it.
            if (waited(300)) {
                twins = twin_side_pixels();
                plat_test_key(SDL_SCANCODE_Q, 0);
                next(phase::entry);
            }
            break;
        case phase::entry:
            if (cursor_on(1) || waited(5000)) {
                cursor_moved = cursor_on(1);
                stray_typed = stray_pixels(1);
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                next(phase::typed);
            }
            break;
        case phase::typed:
            // The table drops keys typed while it is drawn: Esc again and
            // again once it shows, then Y to the prompt it leads to.
            if (quit_prompt_shown()) {
                plat_test_key(SDL_SCANCODE_Y, 0);
                p = phase::prompt;
            } else if (table_shown()) {
                type_every(300 * MS, SDL_SCANCODE_ESCAPE);
            }
            break;
        default: break;
        }
    }
    uint64_t since = 0;
};

TEST_F(NameEntryProgram, OnlyTheCursorAndTheFrameShowBelowTheField)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p, phase::prompt);
    ASSERT_TRUE(entry_seen) << "the name entry's frame never showed clean";
    EXPECT_TRUE(cursor_first) << "the overwrite cursor under the first character";
    EXPECT_TRUE(cursor_moved) << "and under the second once a letter is typed";
    EXPECT_THAT(stray_first, ::testing::IsEmpty());
    EXPECT_THAT(stray_typed, ::testing::IsEmpty()) << "with the cursor one cell on";
    EXPECT_THAT(twins, ::testing::IsEmpty()) << "the frame's sides, as shown";
}

}  // namespace
