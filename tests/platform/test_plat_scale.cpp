// The frame scaled to the window by the renderer where SDL has no pixel-art
// scaling (before 3.4), as a window of any size shows it: sharp wherever
// the window holds a whole multiple of the frame, smooth only in the last
// stretch to a size that is not one. Drawn with SDL's software renderer
// over a surface of the window's size, and read back pixel by pixel.

#include "plat_scale.h"

#include <SDL3/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int FRAME_W = 320, FRAME_H = 200, LOGICAL_W = 320, LOGICAL_H = 240;
// Red steps at three columns and green at three rows, at uneven places so
// that the steps fall at different phases of any scaling: red follows
// only the column, green only the row.
constexpr int EDGES_X[] = {37, 131, 250}, EDGES_Y[] = {29, 77, 151};
constexpr uint8_t RED[2] = {0xE0, 0x24}, GREEN[2] = {0x30, 0xC6};

// Which side of the steps a column or row lies on: 0 before the first,
// then 1, 0, 1 after each.
template <size_t N>
int side(const int (&edges)[N], int v)
{
    int n = 0;
    for (const int e : edges) n += v >= e;
    return n & 1;
}

uint32_t frame_pixel(int x, int y)
{
    return uint32_t(RED[side(EDGES_X, x)]) << 16 | uint32_t(GREEN[side(EDGES_Y, y)]) << 8 | 0x5A;
}

struct window_picture {
    SDL_FRect area{};  // the letterboxed picture, in window pixels
    std::vector<uint32_t> pixels;
    int w = 0;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

// The frame presented once in a window of w x h pixels.
window_picture present_once(int w, int h)
{
    window_picture s;
    s.w = w;
    SDL_Surface* window = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = window == nullptr ? nullptr : SDL_CreateSoftwareRenderer(window);
    SDL_Texture* frame = renderer == nullptr ? nullptr
                                             : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                                                 SDL_TEXTUREACCESS_STREAMING, FRAME_W, FRAME_H);
    EXPECT_NE(frame, nullptr) << SDL_GetError();
    if (frame != nullptr) {
        SDL_SetRenderLogicalPresentation(renderer, LOGICAL_W, LOGICAL_H, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_GetRenderLogicalPresentationRect(renderer, &s.area);
        plat_scale_prepare(frame);
        std::vector<uint32_t> pixels(size_t(FRAME_W * FRAME_H));
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < FRAME_W; x++) pixels[size_t(y * FRAME_W + x)] = frame_pixel(x, y);
        SDL_UpdateTexture(frame, nullptr, pixels.data(), FRAME_W * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_FRect dst = {0, 0, float(LOGICAL_W), float(LOGICAL_H)};
        plat_scale_draw(renderer, frame, &dst);
        SDL_RenderPresent(renderer);
        for (int y = 0; y < h; y++) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(window->pixels) +
                                                                size_t(y) * size_t(window->pitch));
            for (int x = 0; x < w; x++) s.pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    plat_scale_release();
    if (frame != nullptr) SDL_DestroyTexture(frame);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(window);
    return s;
}

// One step of a channel along a line of the picture: how many pixels lie
// between its two colours, where it is (the first pixel nearer the far
// colour), and whether the colours go from near through the blend to far.
struct channel_step {
    int blended = 0;
    int at = -1;
    bool in_order = true;
};

channel_step step_along(const std::vector<uint8_t>& line, int from, int to, uint8_t near, uint8_t far)
{
    channel_step s;
    int phase = 0;  // 0 near, 1 blending, 2 far
    for (int i = from; i < to; i++) {
        const uint8_t v = line[size_t(i)];
        const int p = v == near ? 0 : (v == far ? 2 : 1);
        if (p == 1) s.blended++;
        if (p < phase) s.in_order = false;
        phase = std::max(phase, p);
        const bool nearer_far = std::abs(int(v) - int(far)) < std::abs(int(v) - int(near));
        if (s.at < 0 && nearer_far) s.at = i;
    }
    return s;
}

// Every step of a channel along a line of n pixels that shows the frame's
// size of them: each looked at from halfway after the step before it to
// halfway to the next.
template <size_t N>
std::vector<channel_step> steps_along(const std::vector<uint8_t>& line, const int (&edges)[N], int frame_size,
                                      const uint8_t (&colours)[2])
{
    const double k = double(line.size()) / frame_size;
    std::vector<channel_step> steps;
    for (size_t i = 0; i < N; i++) {
        const double lo = i == 0 ? 0 : (edges[i - 1] + edges[i]) / 2.0;
        const double hi = i + 1 == N ? frame_size : (edges[i] + edges[i + 1]) / 2.0;
        steps.push_back(step_along(line, int(lo * k), int(hi * k), colours[i & 1], colours[(i + 1) & 1]));
    }
    return steps;
}

class PlatScale : public testing::Test {
protected:
    void SetUp() override
    {
#if SDL_VERSION_ATLEAST(3, 4, 0)
        GTEST_SKIP() << "SDL's own pixel-art scaling does this part";
#endif
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(PlatScale, WholeMultiplesStaySharpAndOnlyTheLastStretchIsSmooth)
{
    struct window_case {
        int w, h;
        bool sharp_across, sharp_down;  // the picture is a whole multiple of the frame that way
    };
    const window_case cases[] = {
        {320, 240, true, false},    // 1 x 1.2
        {640, 480, true, false},    // 2 x 2.4
        {960, 720, true, false},    // 3 x 3.6
        {1280, 960, true, false},   // 4 x 4.8
        {1600, 1200, true, true},   // 5 x 6
        {800, 600, false, true},    // 2.5 x 3
        {1000, 600, false, true},   // the same, between bars
        {640, 700, true, false},    // 2 x 2.4, bars above and below
        {700, 525, false, false},   // 2.1875 x 2.625
        {1111, 999, false, false},  // 3.47 x 4.165
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const window_picture s = present_once(c.w, c.h);
        ASSERT_EQ(s.pixels.size(), size_t(c.w) * size_t(c.h));
        const int x0 = int(s.area.x), y0 = int(s.area.y), pw = int(s.area.w), ph = int(s.area.h);
        ASSERT_GT(pw, 0);
        ASSERT_GT(ph, 0);
        // The bars stay black.
        if (x0 > 0) {
            EXPECT_EQ(s.at(x0 - 1, y0 + ph / 2), 0u);
        }
        if (y0 > 0) {
            EXPECT_EQ(s.at(x0 + pw / 2, y0 - 1), 0u);
        }
        // Red across three rows, green down three columns, each away from
        // the other channel's steps and at both edges of the picture.
        const auto check = [](const std::vector<channel_step>& steps, const int* edges, double k, bool sharp,
                              const char* line, int at) {
            for (size_t i = 0; i < steps.size(); i++) {
                SCOPED_TRACE(testing::Message() << line << " " << at << ", step " << i);
                EXPECT_TRUE(steps[i].in_order);
                if (sharp) {
                    EXPECT_EQ(steps[i].blended, 0) << "a whole multiple blurred";
                } else {
                    EXPECT_GE(steps[i].blended, 1) << "the last stretch not smooth";
                }
                EXPECT_LE(steps[i].blended, 2) << "blurred before the last stretch";
                EXPECT_NEAR(steps[i].at, edges[i] * k, 1.0);
            }
        };
        for (const int y : {y0, y0 + ph / 2, y0 + ph - 1}) {
            std::vector<uint8_t> red;
            for (int x = x0; x < x0 + pw; x++) red.push_back(uint8_t(s.at(x, y) >> 16));
            check(steps_along(red, EDGES_X, FRAME_W, RED), EDGES_X, double(pw) / FRAME_W, c.sharp_across, "row", y);
        }
        for (const int x : {x0, x0 + pw / 2, x0 + pw - 1}) {
            std::vector<uint8_t> green;
            for (int y = y0; y < y0 + ph; y++) green.push_back(uint8_t(s.at(x, y) >> 8));
            check(steps_along(green, EDGES_Y, FRAME_H, GREEN), EDGES_Y, double(ph) / FRAME_H, c.sharp_down, "column",
                  x);
        }
        // Blue is the same everywhere on the picture: no stage mixes in
        // anything from outside the frame.
        for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + pw - 1, y0}, {x0, y0 + ph - 1}, {x0 + pw - 1, y0 + ph - 1}})
            EXPECT_EQ(s.at(x, y) & 0xFF, 0x5Au) << x << "," << y;
    }
}

// A window smaller than the frame shrinks it whole; nothing is lost off
// its edges.
TEST_F(PlatScale, AWindowSmallerThanTheFrameShowsItWhole)
{
    const window_picture s = present_once(200, 150);
    ASSERT_EQ(int(s.area.w), 200);
    ASSERT_EQ(int(s.area.h), 150);
    std::vector<uint8_t> red, green;
    for (int x = 0; x < 200; x++) red.push_back(uint8_t(s.at(x, 75) >> 16));
    for (int y = 0; y < 150; y++) green.push_back(uint8_t(s.at(100, y) >> 8));
    const auto across = steps_along(red, EDGES_X, FRAME_W, RED), down = steps_along(green, EDGES_Y, FRAME_H, GREEN);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_TRUE(across[i].in_order) << i;
        EXPECT_TRUE(down[i].in_order) << i;
        EXPECT_NEAR(across[i].at, EDGES_X[i] * 200.0 / FRAME_W, 1.0) << i;
        EXPECT_NEAR(down[i].at, EDGES_Y[i] * 150.0 / FRAME_H, 1.0) << i;
    }
    EXPECT_EQ(red.front(), RED[0]);
    EXPECT_EQ(red.back(), RED[1]);
    EXPECT_EQ(green.front(), GREEN[0]);
    EXPECT_EQ(green.back(), GREEN[1]);
}

}  // namespace
