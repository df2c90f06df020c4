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
    plat_sharp_setup(FW, FH, w, h);
    EXPECT_TRUE(plat_sharp_scale(frame.data(), nullptr, out.data(), w, &first, &count));
    plat_sharp_release();
    return out;
}

// What a surface shows in x0 <= x < x0 + w, as XRGB8888; every pixel of it
// must be opaque.
std::vector<uint32_t> shown(SDL_Surface* s, int x0, int w)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; y++)
        for (int x = x0; x < x0 + w; x++) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_ReadSurfacePixel(s, x, y, &r, &g, &b, &a);
            EXPECT_EQ(a, 255) << x << "," << y;
            out.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
    return out;
}

class PlatSurface : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        window = SDL_CreateWindow("surface", 24, 18, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        plat_surface_set_frame(FW, FH, 8, 6);
    }
    void TearDown() override
    {
        plat_surface_release();
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    std::vector<uint32_t> shown(int x0, int w) { return ::shown(SDL_GetWindowSurface(window), x0, w); }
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

    plat_surface_present(window, a.data(), nullptr);
    ASSERT_EQ(shown(0, 24), want_a);
    plat_surface_present(window, b.data(), last_row.data());
    ASSERT_EQ(shown(0, 24), want_b) << "the bottom row redone";

    // whatever was drawn over the window is drawn over again once asked
    scribble();
    plat_surface_redraw();
    plat_surface_present(window, b.data(), none.data());
    ASSERT_EQ(shown(0, 24), want_b) << "after a redraw";

    // a larger window, its picture letterboxed between bars
    ASSERT_TRUE(SDL_SetWindowSize(window, 48, 24));
    SDL_SyncWindow(window);
    ASSERT_EQ(SDL_GetWindowSurface(window)->w, 48);
    plat_surface_present(window, b.data(), none.data());
    EXPECT_EQ(shown(8, 32), wide_b) << "after a resize";
    EXPECT_EQ(shown(0, 8), std::vector<uint32_t>(8 * 24, 0)) << "the left bar";
    EXPECT_EQ(shown(40, 8), std::vector<uint32_t>(8 * 24, 0)) << "the right bar";
}

// Only the bits a format keeps of each channel.
std::vector<uint32_t> kept_bits(std::vector<uint32_t> pixels, SDL_PixelFormat format)
{
    const SDL_PixelFormatDetails* d = SDL_GetPixelFormatDetails(format);
    const uint32_t mask = (0xFFu << (8 - d->Rbits) & 0xFF) << 16 | (0xFFu << (8 - d->Gbits) & 0xFF) << 8 |
                          (0xFFu << (8 - d->Bbits) & 0xFF);
    for (uint32_t& p : pixels) p &= mask;
    return pixels;
}

// A window surface of another format than the frame's gets the picture
// through a copy that converts it: the letterboxed picture in its place,
// black bars, every pixel opaque, and of a later frame only the rows that
// read its changed row, all of them inside the part reported to show.
TEST(PlatSurfaceFormats, AnotherFormatGetsThePictureConverted)
{
    const std::vector<uint32_t> a = uneven_frame(23);
    std::vector<uint32_t> b = a;
    for (int x = 0; x < FW; x++) b[size_t(1 * FW + x)] ^= 0x3080C0u + uint32_t(x * 0x10203);
    const std::vector<uint32_t> want_a = scaled(a, 24, 18), want_b = scaled(b, 24, 18);
    std::vector<uint8_t> row_1(FH, 0);
    row_1[1] = 1;
    for (const SDL_PixelFormat format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_RGB24,
                                         SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB565}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        // a 30 x 18 window: the 4:3 picture 24 wide between bars of 3
        SDL_Surface* s = SDL_CreateSurface(30, 18, format);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        SDL_FillSurfaceRect(s, nullptr, SDL_MapSurfaceRGB(s, 0x12, 0x34, 0x56));
        plat_surface_set_frame(FW, FH, 8, 6);
        SDL_Rect update = {-1, -1, -1, -1};
        ASSERT_TRUE(plat_surface_draw(s, a.data(), nullptr, &update));
        EXPECT_TRUE(update.x == 0 && update.y == 0 && update.w == 30 && update.h == 18) << "all of it, drawn afresh";
        EXPECT_EQ(kept_bits(shown(s, 3, 24), format), kept_bits(want_a, format));
        EXPECT_EQ(shown(s, 0, 3), std::vector<uint32_t>(3 * 18, 0)) << "the left bar";
        EXPECT_EQ(shown(s, 27, 3), std::vector<uint32_t>(3 * 18, 0)) << "the right bar";

        const std::vector<uint32_t> before = shown(s, 0, 30);
        ASSERT_TRUE(plat_surface_draw(s, b.data(), row_1.data(), &update));
        EXPECT_EQ(kept_bits(shown(s, 3, 24), format), kept_bits(want_b, format));
        EXPECT_TRUE(update.x == 3 && update.w == 24 && update.y > 0 && update.y + update.h < 18)
            << update.x << "," << update.y << " " << update.w << "x" << update.h;
        const std::vector<uint32_t> after = shown(s, 0, 30);
        for (int y = 0; y < 18; y++)
            for (int x = 0; x < 30; x++)
                if (after[size_t(y * 30 + x)] != before[size_t(y * 30 + x)]) {
                    const SDL_Point p = {x, y};
                    ASSERT_TRUE(SDL_PointInRect(&p, &update)) << x << "," << y << " changed outside the part shown";
                }
        plat_surface_release();
        SDL_DestroySurface(s);
    }
}

}  // namespace
