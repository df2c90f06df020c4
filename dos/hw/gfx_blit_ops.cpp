// The 24 picture operations: kind, clipping and placement, all ending in
// the build's blit_body.

#include "gfx_common.h"

static void blit_hot(blit_kind kind, farptr p, int16_t x, int16_t y, bool clip)
{
    const int16_t hx = int16_t(pic_word(p, PIC_HOT_X)), hy = int16_t(pic_word(p, PIC_HOT_Y));
    blit_body(kind, p, int16_t(x - hx), int16_t(y - hy), clip);
}

// The own x is rounded down to 4 pixels, except by the clipped operations
// of the 2-bit builds, which take it as stored.
static void blit_own(blit_kind kind, farptr p, bool clip)
{
    const bool as_stored = VK_BUILD != VK_BUILD_EGA && clip;
    const uint16_t x = pic_word(p, PIC_OWN_X);
    blit_body(kind, p, int16_t(as_stored ? x : x & ~3u), int16_t(pic_word(p, PIC_OWN_Y)), clip);
}

// name ends in an underscore: the kinds' own words are operator names.
#define VK_BLIT_PLACEMENTS(name, kind, clip)                                                             \
    void blit_##name##hot(farptr p, int16_t x, int16_t y) { blit_hot(blit_kind::kind, p, x, y, clip); }  \
    void blit_##name##raw(farptr p, int16_t x, int16_t y) { blit_body(blit_kind::kind, p, x, y, clip); } \
    void blit_##name##own(farptr p) { blit_own(blit_kind::kind, p, clip); }

VK_BLIT_PLACEMENTS(copy_clip_, copy, true)
VK_BLIT_PLACEMENTS(or_clip_, or_, true)
VK_BLIT_PLACEMENTS(and_clip_, and_, true)
VK_BLIT_PLACEMENTS(xor_clip_, xor_, true)
VK_BLIT_PLACEMENTS(copy_, copy, false)
VK_BLIT_PLACEMENTS(or_, or_, false)
VK_BLIT_PLACEMENTS(and_, and_, false)
VK_BLIT_PLACEMENTS(xor_, xor_, false)
#undef VK_BLIT_PLACEMENTS
