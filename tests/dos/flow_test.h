#pragma once

#include "fatal_capture.h"
#include "flow.h"
#include "flow_data.h"
#include "flow_pictures.h"
#include "font_builder.h"
#if VK_BUILD == VK_BUILD_EGA
#include "gfx_builder.h"
#else
#include "cga_builder.h"
#endif
#include "host.h"
#include "keybind.h"
#include "place.h"
#include "plat_test.h"
#include "tick_schedule.h"
#include "timer.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The flow's image data and game files in a fresh folder, a host on the
// test machine, and things to happen at given ticks while the flow waits
// (key presses, checks). Ticks are counted from the start of the test on
// the timer's own tick, through its driving-handler hook.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(mem, 0, sizeof mem);
        put_flow_image();
        write_flow_files(dir.path());
        kb_init(1);
        plat_test_reset().fail_audio = true;
        testing::internal::CaptureStderr();  // "audio unavailable"
        ASSERT_TRUE(host_init(dir.path().c_str(), 3));
        testing::internal::GetCapturedStderr();
        current = this;
        timer_init();
        timer_set_driving_isr(&FlowTest::tick);
    }
    void TearDown() override
    {
        timer_set_driving_isr(nullptr);
        current = nullptr;
        host_shutdown();
        kb_set_active(false);
    }

    void at(int tick, std::function<void()> fn) { due.at(tick, std::move(fn)); }
    void press_at(int tick, int scancode, unsigned mods = 0)
    {
        at(tick, [scancode, mods] { plat_test_key(scancode, mods); });
    }
    // Runs fn on the first tick from the next one on at which cond holds.
    void when(std::function<bool()> cond, std::function<void()> fn)
    {
        at(ticks + 1, [this, cond, fn] {
            if (cond())
                fn();
            else
                when(cond, fn);
        });
    }
    void press_when(std::function<bool()> cond, int scancode)
    {
        when(std::move(cond), [scancode] { plat_test_key(scancode, 0); });
    }
    // The linear address of a data-segment offset kept by the game.
    static uint32_t ds(uint16_t off) { return img_ds(off); }

    TempDir dir;
    int ticks = 0;

private:
    static void tick()
    {
        timer_isr();
        FlowTest& t = *current;
        t.ticks++;
        t.due.run_due(t.ticks);
    }
    static inline FlowTest* current = nullptr;
    TickSchedule due;
};

#if VK_BUILD != VK_BUILD_EGA
// A pixel of a target or of the screen, the screen read through the
// adapter, as the EGA build's fixture reads its own.
inline uint8_t gfx_target_pixel(farptr desc, int x, int y) { return uint8_t(cga_target_pixel(desc, x, y)); }
inline uint8_t gfx_screen_pixel(int x, int y) { return gfx_target_pixel(vk_build.screen_target, x, y); }
#endif

// Whether a target (the screen by default) shows the picture with its top
// left corner at (x, y): every pixel in this build's colour of it, the
// clear ones in colour 0, as a picture is copied.
inline bool shows_picture(const canvas& c, int x, int y, farptr target = vk_build.screen_target)
{
    for (int j = 0; j < c.h(); j++)
        for (int i = 0; i < c.w(); i++) {
            const int8_t want = c.at(i, j);
            if (gfx_target_pixel(target, x + i, y + j) != (want == CLEAR ? 0 : stage_colour(want)))
                return false;
        }
    return true;
}

// Which of the pictures the target shows at (x, y), or -1 for none.
inline int picture_shown(const std::vector<canvas>& pictures, int x, int y, farptr target = vk_build.screen_target)
{
    for (size_t k = 0; k < pictures.size(); k++)
        if (shows_picture(pictures[k], x, y, target))
            return int(k);
    return -1;
}

// The colours the flow's texts are drawn in, as each game has them: the
// bright text (the menu's lines inverted in it), the quit prompt on its
// background, the table's title, the credits' heads on theirs.
struct flow_text_colours {
    uint8_t bright, prompt, prompt_back, title, credits, credits_back;
};
#if VK_BUILD == VK_BUILD_EGA
inline constexpr flow_text_colours FLOW_TEXT = {15, 15, 1, 12, 15, 1};
#else
inline constexpr flow_text_colours FLOW_TEXT = {3, 2, 1, 1, 2, 1};
#endif

// The first pixel of a centred text of n characters (its start rounded
// down to a byte, as glyphs are drawn).
inline int text_start(size_t n) { return (160 - 4 * int(n)) & -vk_build.pixels_per_byte; }

// The colours of a centred text on row y, read along the top row of its
// glyphs: the ink at the first pixel that a glyph sets there, the paper at
// the first that none does (a row with no pixel set reads as paper).
struct text_colours {
    uint8_t paper = 0, ink = 0;
};
inline text_colours text_top_row(const std::string& text, int y)
{
    const int x0 = text_start(text.size());
    int ink_x = -1, paper_x = -1;
    for (size_t i = 0; i < text.size() && (ink_x < 0 || paper_x < 0); i++) {
        const uint8_t row = sample_glyph(uint8_t(text[i]))[0];
        for (int b = 0; b < 8; b++) {
            int& at = (row >> (7 - b)) & 1 ? ink_x : paper_x;
            if (at < 0)
                at = x0 + 8 * int(i) + b;
        }
    }
    text_colours c;
    c.paper = gfx_screen_pixel(paper_x, y);
    c.ink = ink_x < 0 ? c.paper : gfx_screen_pixel(ink_x, y);
    return c;
}
inline uint8_t text_background(const std::string& text, int y) { return text_top_row(text, y).paper; }
inline uint8_t text_foreground(const std::string& text, int y) { return text_top_row(text, y).ink; }

// Whether the text drawn at (x, y) stands there in the sample's font as
// it reads: every pixel its glyphs set in ink, every other pixel of their
// cells in paper (from x rounded down to a byte, as glyphs are drawn).
inline bool text_reads(const std::string& text, int x, int y, uint8_t ink, uint8_t paper)
{
    x &= -vk_build.pixels_per_byte;
    for (size_t i = 0; i < text.size(); i++) {
        const sample_glyph_rows g = sample_glyph(uint8_t(text[i]));
        for (int r = 0; r < SAMPLE_GLYPH_ROWS; r++)
            for (int b = 0; b < 8; b++)
                if (gfx_screen_pixel(x + 8 * int(i) + b, y + r) != ((g[size_t(r)] >> (7 - b)) & 1 ? ink : paper))
                    return false;
    }
    return true;
}

// What shows on the way, each drawn in its own colours (the intro's last
// screen known by its help line below the logo).
inline bool intro_help_shown()
{
    const std::string& help = fixture_flow_data().help_text;
    return text_foreground(help, 180) == FLOW_TEXT.bright && text_background(help, 180) == 0;
}

inline bool table_shown()
{
    const std::string& title = fixture_flow_data().scores_title;
    return text_foreground(title, 0) == FLOW_TEXT.title && text_background(title, 0) == 0;
}

inline bool menu_shown()
{
    const std::string& line = fixture_flow_data().menu_line_1;
    return text_foreground(line, 90) == 0 && text_background(line, 90) == FLOW_TEXT.bright;
}

inline bool quit_prompt_shown()
{
    const std::string& text = fixture_flow_data().quit_prompt;
    return text_foreground(text, 100) == FLOW_TEXT.prompt && text_background(text, 100) == FLOW_TEXT.prompt_back;
}

// The name entry's frame, in the brightest colour of each game.
inline bool name_entry_shown()
{
    constexpr uint8_t frame = VK_BUILD == VK_BUILD_EGA ? 15 : 3;
    return gfx_screen_pixel(172, 175) == frame && gfx_screen_pixel(316, 190) == frame;
}

inline bool credits_shown()
{
    const std::string& text = fixture_flow_data().credits[0];
    return text_foreground(text, 0) == FLOW_TEXT.credits && text_background(text, 0) == FLOW_TEXT.credits_back;
}
