// Pictures onto the current target in the 2-bit builds: one plane of four
// pixels a byte, copied or combined by OR, AND or XOR at any pixel x (rows
// shifted into place with a spill byte on the right), clipped or not.

#include "gfx_cga_internal.h"

namespace {

// Where a picture lands.
struct blit_geom {
    uint16_t pseg;  // the picture's segment
    uint16_t src;   // first visible source byte of the first drawn row
    uint16_t w;     // source bytes a row
    int u;          // first destination byte column
    int r;          // first destination row
    int n;          // rows drawn
    int v;          // visible bytes a row
    int s;          // pixel shift 0-3
    bool carry;     // left-clipped: the first byte takes pixels from the left
    bool spill;     // the row spills into one byte more
};

constexpr int MAX_ROW = 65536 + 1;
uint8_t row_buf[MAX_ROW];

template <blit_kind K>
uint8_t combine(uint8_t old, uint8_t pic)
{
    if constexpr (K == blit_kind::copy)
        return pic;
    else if constexpr (K == blit_kind::or_)
        return uint8_t(old | pic);
    else if constexpr (K == blit_kind::and_)
        return uint8_t(old & pic);
    else
        return uint8_t(old ^ pic);
}

// The kind's neutral bits outside the picture: what leaves a pixel as it is.
template <blit_kind K>
uint8_t outside(uint8_t old, uint8_t keep)
{
    if constexpr (K == blit_kind::copy)
        return uint8_t(old & keep);
    else if constexpr (K == blit_kind::and_)
        return keep;
    else
        return 0;
}

// One shifted row: the picture's bits moved right by 2s, the first byte's
// left pixels and the spill byte's right pixels left to the destination.
template <blit_kind K>
void blit_row_shifted(const blit_geom& g, uint16_t seg, uint16_t d, uint16_t src)
{
    const uint32_t base = seg_lin(g.pseg, 0);
    const int bits = 2 * g.s, back = 8 - bits;
    const uint8_t left_keep = uint8_t(~(0xFF >> bits)), right_keep = uint8_t(0xFF >> bits);
    uint8_t prev = g.carry ? mem[base + uint16_t(src - 1)] : 0;
    for (int i = 0; i < g.v; ++i) {
        const uint8_t b = mem[base + uint16_t(src + i)];
        row_buf[i] = uint8_t((b >> bits) | (prev << back));
        prev = b;
    }
    if (!g.carry)
        row_buf[0] = uint8_t(row_buf[0] | outside<K>(cga_get(seg, d), left_keep));
    const int count = g.spill ? g.v + 1 : g.v;
    if (g.spill)
        row_buf[g.v] = uint8_t((prev << back) | outside<K>(cga_get(seg, uint16_t(d + g.v)), right_keep));
    for (int i = 0; i < count; ++i) {
        const uint16_t off = uint16_t(d + i);
        cga_put(seg, off, combine<K>(cga_get(seg, off), row_buf[i]));
    }
}

template <blit_kind K>
void draw(const blit_geom& g, const gfx_target& t)
{
    const uint16_t seg = t.plane_seg[0];
    const uint32_t base = seg_lin(g.pseg, 0);
    for (int k = 0; k < g.n; ++k) {
        const uint16_t d = uint16_t(g.u + gfx_row_offset(t, g.r + k));
        const uint16_t src = uint16_t(g.src + k * g.w);
        if (g.s != 0) {
            blit_row_shifted<K>(g, seg, d, src);
            continue;
        }
        for (int i = 0; i < g.v; ++i) {
            const uint16_t off = uint16_t(d + i);
            cga_put(seg, off, combine<K>(cga_get(seg, off), mem[base + uint16_t(src + i)]));
        }
    }
}

void draw_kind(blit_kind kind, const blit_geom& g, const gfx_target& t)
{
    switch (kind) {
    case blit_kind::copy: draw<blit_kind::copy>(g, t); break;
    case blit_kind::or_: draw<blit_kind::or_>(g, t); break;
    case blit_kind::and_: draw<blit_kind::and_>(g, t); break;
    case blit_kind::xor_: draw<blit_kind::xor_>(g, t); break;
    }
}

blit_geom place(farptr picture, int16_t x, int16_t y)
{
    blit_geom g{};
    g.pseg = far_seg(picture);
    g.src = uint16_t(far_off(picture) + PIC_DATA);
    g.w = pic_word(picture, PIC_W);
    g.u = x >> 2;
    g.s = x & 3;
    g.r = y;
    g.n = gfx_rows_in_segment(g.w, pic_word(picture, PIC_H));
    g.v = g.w;
    return g;
}

// Unclipped: every row drawn where it falls, wrapping inside the target's
// segment.
void blit_noclip(blit_kind kind, farptr picture, int16_t x, int16_t y)
{
    blit_geom g = place(picture, x, y);
    g.spill = g.s != 0;
    if (g.n > 0 && g.v > 0)
        draw_kind(kind, g, gfx_current());
}

void blit_clip(blit_kind kind, farptr picture, int16_t x, int16_t y)
{
    const gfx_target t = gfx_current();
    blit_geom g = place(picture, x, y);
    const int w = g.w;
    if (g.r < t.clip_y0) {
        if (t.clip_y0 >= g.r + g.n)
            return;
        g.src = uint16_t(g.src + uint16_t(((t.clip_y0 - g.r) & 0xFF) * (w & 0xFF)));
        const int end = g.r + g.n;
        g.n = end - t.clip_y0;
        if (end > t.clip_y1) {
            if (t.clip_y1 <= t.clip_y0)
                return;
            g.n = t.clip_y1 - t.clip_y0;
        }
        g.r = t.clip_y0;
    } else if (g.r + g.n > t.clip_y1) {
        if (g.r >= t.clip_y1)
            return;
        g.n = t.clip_y1 - g.r;
    }
    bool right_clipped = false;
    if (g.u < t.clip_x0) {
        if (t.clip_x0 >= g.u + w)
            return;
        // Drawn to its own right end: the clip's right edge is not applied.
        g.src = uint16_t(g.src + (t.clip_x0 - g.u));
        g.v = g.u + w - t.clip_x0;
        g.u = t.clip_x0;
        g.carry = true;
    } else if (g.u + w >= t.clip_x1) {
        if (g.u >= t.clip_x1)
            return;
        g.v = t.clip_x1 - g.u;
        right_clipped = true;
    }
    g.spill = g.s != 0 && !right_clipped;
    if (g.n > 0 && g.v > 0)
        draw_kind(kind, g, t);
}

}  // namespace

void blit_body(blit_kind kind, farptr picture, int16_t x, int16_t y, bool clip)
{
    if (clip)
        blit_clip(kind, picture, x, y);
    else
        blit_noclip(kind, picture, x, y);
}
