// Presenting straight to the window's surface: told which rows changed,
// only they are redone, and a window that changed is drawn whole again
// whatever the rows say.

#include "plat_sharp.h"
#include "plat_surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int FW = 8, FH = 5;

std::vector<uint32_t> uneven_frame(uint32_t seed)
{
    std::vector<uint32_t> v(size_t(FW * FH));
    for (uint32_t& p : v) p = (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF;
    return v;
}

// The frame scaled whole to w x h.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& frame, int w, int h)
{
    std::vector<uint32_t> out(size_t(w * h));
    int first = 0, count = 0;
    sharp_setup(FW, FH, w, h);
    EXPECT_TRUE(sharp_scale(frame.data(), nullptr, out.data(), w, &first, &count));
    sharp_release();
    return out;
}

class PlatSurface : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        window = SDL_CreateWindow("surface", 24, 18, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        surface_set_frame(FW, FH, 8, 6);
    }
    void TearDown() override
    {
        surface_release();
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // What the window's surface shows in x0 <= x < x0 + w, as XRGB8888.
    std::vector<uint32_t> shown(int x0, int w)
    {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        std::vector<uint32_t> out;
        for (int y = 0; y < s->h; y++)
            for (int x = x0; x < x0 + w; x++) {
                Uint8 r = 0, g = 0, b = 0;
                SDL_ReadSurfacePixel(s, x, y, &r, &g, &b, nullptr);
                out.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | b);
            }
        return out;
    }
    void scribble()
    {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        SDL_FillSurfaceRect(s, nullptr, SDL_MapSurfaceRGB(s, 0x12, 0x34, 0x56));
    }
    SDL_Window* window = nullptr;
};

TEST_F(PlatSurface, ChangedRowsAreRedoneAndAChangedWindowIsDrawnWhole)
{
    const std::vector<uint32_t> a = uneven_frame(11);
    std::vector<uint32_t> b = a;
    for (int x = 0; x < FW; x++) b[size_t((FH - 1) * FW + x)] ^= 0x804020u + uint32_t(x);
    const std::vector<uint32_t> want_a = scaled(a, 24, 18), want_b = scaled(b, 24, 18), wide_b = scaled(b, 32, 24);
    std::vector<uint8_t> last_row(FH, 0), none(FH, 0);
    last_row[FH - 1] = 1;

    surface_present(window, a.data(), nullptr);
    ASSERT_EQ(shown(0, 24), want_a);
    surface_present(window, b.data(), last_row.data());
    ASSERT_EQ(shown(0, 24), want_b) << "the bottom row redone";

    // whatever was drawn over the window is drawn over again once asked
    scribble();
    surface_redraw();
    surface_present(window, b.data(), none.data());
    ASSERT_EQ(shown(0, 24), want_b) << "after a redraw";

    // a larger window, its picture letterboxed between bars
    ASSERT_TRUE(SDL_SetWindowSize(window, 48, 24));
    SDL_SyncWindow(window);
    ASSERT_EQ(SDL_GetWindowSurface(window)->w, 48);
    surface_present(window, b.data(), none.data());
    EXPECT_EQ(shown(8, 32), wide_b) << "after a resize";
    EXPECT_EQ(shown(0, 8), std::vector<uint32_t>(8 * 24, 0)) << "the left bar";
    EXPECT_EQ(shown(40, 8), std::vector<uint32_t>(8 * 24, 0)) << "the right bar";
}

}  // namespace
