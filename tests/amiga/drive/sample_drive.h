#pragma once

// The sample's stages driven by a scripted player, and what the player's
// eye gets of them: the composed picture, and the pixels of it that one
// thing of the game's state makes.

#include "flow_fixture.h"

#include <cstring>
#include <functional>
#include <vector>

// The sample opened and the game started, for a test's script to drive.
class SampleDrive : public FlowScripted {
protected:
    void SetUp() override
    {
        FlowScripted::SetUp();
        open();
        start();
    }
};

// The picture the road drawer makes of the present moment into the view on
// show, composed as the player's eye gets it, after edit has changed the
// game's state. The image is put back as it was, so the game plays on as if
// nothing had been drawn.
inline picture drawn_now(const std::function<void()>& edit = nullptr)
{
    static std::vector<uint8_t> keep;
    keep.assign(amem, amem + AMEM_SIZE);
    if (edit) edit();
    render_frame(var_get(V_front_view));
    picture p = shown_now();
    std::memcpy(amem, keep.data(), AMEM_SIZE);
    return p;
}

// A block of picture columns x0 to x1 and rows y0 to y1 (lores pixels,
// ends excluded).
struct block {
    int x0, x1, y0, y1;
};
// The road window below the roof and left of the mirror, and the mirror's
// own road.
inline constexpr block WINDSCREEN = {0, 224, 0, 117}, MIRROR = {240, 320, 26, 43};

// The pixels of a block where with and without differ: what the one thing
// changed between them draws there.
inline int pixels_of(const picture& with, const picture& without, block b)
{
    int n = 0;
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++) {
            const size_t i = size_t(y) * FRAME_W + 2 * size_t(x);
            n += with[i] != without[i];
        }
    return n;
}

// Of those pixels, the share that the picture on show has as with has them.
inline double share_shown(const picture& shown, const picture& with, const picture& without, block b)
{
    int n = 0, same = 0;
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++) {
            const size_t i = size_t(y) * FRAME_W + 2 * size_t(x);
            if (with[i] == without[i]) continue;
            n++;
            same += shown[i] == with[i];
        }
    return n == 0 ? 0 : double(same) / n;
}
