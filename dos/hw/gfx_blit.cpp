// Pictures onto the current target: copy, OR, AND or XOR, at any pixel x
// (rows shifted into place, with a spill byte on the right), clipped or not.
// The screen is written through the adapter with its logical function set
// to the kind; buffers are combined byte by byte.

#include "gfx_internal.h"

namespace {

// Where a picture lands, after clipping.
struct blit_geom {
    uint16_t pseg;                   // the picture's segment
    uint16_t src;                    // first visible byte of the first drawn row, plane 0
    uint16_t w;                      // source bytes a row
    uint16_t stride;                 // source bytes a stored plane
    int v;                           // visible bytes a row
    int n;                           // rows drawn
    int s;                           // pixel shift
    bool carry;                      // left-clipped: the first byte takes bits from the left
    bool spill;                      // the row spills into one byte more
    uint16_t d;                      // destination of the first row
    uint16_t step;                   // destination bytes a row
    uint8_t first_mask, spill_mask;  // the picture's pixels in those bytes
};

struct pass {
    uint8_t map_mask, read_plane;  // screen; on a buffer read_plane is the plane
    uint8_t stored;                // stored plane drawn
};

enum class constant_op : uint8_t {
    none,
    clear,
    set,
    invert
};

constexpr int MAX_ROW = 65536 + 1;
uint8_t row_buf[MAX_ROW];

// Bytes of one shifted source row into row_buf; returns how many.
int build_row(const blit_geom& g, uint16_t src_row)
{
    const uint32_t base = seg_lin(g.pseg, 0);
    uint8_t prev = g.carry ? mem[base + uint16_t(src_row - 1)] : 0;
    if (g.s == 0) {
        for (int i = 0; i < g.v; ++i)
            row_buf[i] = mem[base + uint16_t(src_row + i)];
        return g.v;
    }
    const int back = 8 - g.s;
    for (int i = 0; i < g.v; ++i) {
        const uint8_t b = mem[base + uint16_t(src_row + i)];
        row_buf[i] = uint8_t((b >> g.s) | (prev << back));
        prev = b;
    }
    if (!g.spill)
        return g.v;
    row_buf[g.v] = uint8_t(prev << back);
    return g.v + 1;
}

uint8_t mask_at(const blit_geom& g, int i)
{
    return i == 0 ? g.first_mask : (i == g.v ? g.spill_mask : 0xFF);
}

template <blit_kind K>
uint8_t combine(uint8_t old, uint8_t pic, uint8_t mask)
{
    if constexpr (K == blit_kind::copy)
        return uint8_t((old & ~mask) | (pic & mask));
    else if constexpr (K == blit_kind::or_)
        return uint8_t(old | (pic & mask));
    else if constexpr (K == blit_kind::and_)
        return uint8_t(old & (pic | ~mask));
    else
        return uint8_t(old ^ (pic & mask));
}

constexpr uint8_t function_of(blit_kind k)
{
    switch (k) {
    case blit_kind::or_: return EGA_OR;
    case blit_kind::and_: return EGA_AND;
    case blit_kind::xor_: return EGA_XOR;
    case blit_kind::copy: break;
    }
    return EGA_REPLACE;
}

// The byte to write through the adapter, whose function is set to the kind:
// copy writes the whole new byte, the others only the picture's bits with
// the neutral value elsewhere.
template <blit_kind K>
uint8_t screen_value(uint8_t old, uint8_t pic, uint8_t mask)
{
    if constexpr (K == blit_kind::copy)
        return uint8_t((old & ~mask) | (pic & mask));
    else if constexpr (K == blit_kind::and_)
        return uint8_t(pic | ~mask);
    else
        return uint8_t(pic & mask);
}

template <blit_kind K>
void screen_row(const blit_geom& g, uint16_t d, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint16_t off = uint16_t(d + i);
        if (i == 0 || i == g.v)
            ega_write(off, screen_value<K>(ega_read(off), row_buf[i], mask_at(g, i)));
        else
            ega_write(off, row_buf[i]);
    }
}

template <blit_kind K>
void buffer_row(const blit_geom& g, uint16_t seg, int plane, uint16_t d, int count)
{
    if (seg == EGA_SEG) {
        for (int i = 0; i < count; ++i) {
            const uint16_t off = uint16_t(d + i);
            plane_put(seg, plane, off, combine<K>(plane_get(seg, plane, off), row_buf[i], mask_at(g, i)));
        }
        return;
    }
    const uint32_t base = seg_lin(seg, 0);
    for (int i = 0; i < count; ++i) {
        uint8_t& cell = mem[base + uint16_t(d + i)];
        cell = combine<K>(cell, row_buf[i], mask_at(g, i));
    }
}

// Constant planes: what the kind does to a plane whose pixels are all 0
// (constant-0) or all 1 over the picture.
constexpr constant_op constant_effect(blit_kind k, bool ones)
{
    switch (k) {
    case blit_kind::copy: return ones ? constant_op::set : constant_op::clear;
    case blit_kind::and_: return ones ? constant_op::none : constant_op::clear;
    case blit_kind::or_: return ones ? constant_op::set : constant_op::none;
    case blit_kind::xor_: return ones ? constant_op::invert : constant_op::none;
    }
    return constant_op::none;
}

uint8_t apply_constant(constant_op op, uint8_t old, uint8_t area)
{
    switch (op) {
    case constant_op::clear: return uint8_t(old & ~area);
    case constant_op::set: return uint8_t(old | area);
    case constant_op::invert: return uint8_t(old ^ area);
    case constant_op::none: break;
    }
    return old;
}

template <blit_kind K>
void constant_plane(const blit_geom& g, const gfx_target& t, const uint8_t* tables, int plane,
                    constant_op op)
{
    const bool screen = gfx_is_screen(t);
    const uint16_t seg = t.plane_seg[plane];
    if (!screen && seg == 0)
        return;
    // The pixels a shifted picture leaves alone left of its first pixel.
    const uint8_t edge = g.s == 0 ? 0
                         : screen ? img_get(P_constant_edge_masks_screen, g.s)
                                  : img_get(P_constant_edge_masks_buffer, g.s);
    const int count = g.v + (g.s != 0 ? 1 : 0);
    if (screen) {
        ega.map_mask = tables[36 + plane];
        ega.read_map = uint8_t(plane);
    }
    uint16_t d = g.d;
    for (int r = 0; r < g.n; ++r, d = uint16_t(d + g.step))
        for (int i = 0; i < count; ++i) {
            const uint16_t off = uint16_t(d + i);
            const bool first = i == 0, spill = g.s != 0 && i == g.v;
            const uint8_t area = first ? uint8_t(~edge) : (spill ? edge : 0xFF);
            if (!screen) {
                plane_put(seg, plane, off, apply_constant(op, plane_get(seg, plane, off), area));
                continue;
            }
            const uint8_t old = first || spill ? ega_read(off) : 0;
            if (K == blit_kind::copy)
                ega_write(off, apply_constant(op, old, area));
            else
                ega_write(off, op == constant_op::clear ? uint8_t(~area) : area);
        }
}

constexpr int MAX_SCREEN_PASSES = 64, MAX_BUFFER_PASSES = 8, MAX_SPLITS = 16;

template <blit_kind K>
void stored_on_screen(const blit_geom& g, const uint8_t* tables, const uint8_t* plane_bytes)
{
    pass passes[MAX_SCREEN_PASSES];
    int count = 0;
    for (int k = 0; k < 4 && (plane_bytes[k] & 15); ++k) {
        unsigned m = plane_bytes[k] & 15;
        for (int i = 0; i < MAX_SPLITS && m != 0; ++i) {
            const uint8_t map = tables[16 + m];
            passes[count++] = {map, uint8_t(tables[m] & 3), uint8_t(k)};
            m &= ~unsigned(map);
        }
    }
    uint16_t d = g.d;
    for (int r = 0; r < g.n; ++r, d = uint16_t(d + g.step)) {
        int built = -1, len = 0;
        for (int i = 0; i < count; ++i) {
            if (passes[i].stored != built) {
                built = passes[i].stored;
                len = build_row(g, uint16_t(g.src + r * g.w + built * g.stride));
            }
            ega.map_mask = passes[i].map_mask;
            ega.read_map = passes[i].read_plane;
            screen_row<K>(g, d, len);
        }
    }
}

template <blit_kind K>
void stored_on_buffer(const blit_geom& g, const gfx_target& t, const uint8_t* tables,
                      const uint8_t* plane_bytes)
{
    pass passes[MAX_BUFFER_PASSES];
    int count = 0;
    for (int k = 0; k < 4 && (plane_bytes[k] & 15) && count < 4; ++k) {
        unsigned m = plane_bytes[k] & 15;
        for (int i = 0; i < MAX_SPLITS && m != 0; ++i) {
            const int p = tables[m] & 3;
            if (t.plane_seg[p] != 0 && count < MAX_BUFFER_PASSES)
                passes[count++] = {0, uint8_t(p), uint8_t(k)};
            m &= tables[32 + p];
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        const int p = passes[i].read_plane;
        uint16_t d = g.d;
        for (int r = 0; r < g.n; ++r, d = uint16_t(d + g.step)) {
            const int len = build_row(g, uint16_t(g.src + r * g.w + passes[i].stored * g.stride));
            buffer_row<K>(g, t.plane_seg[p], p, d, len);
        }
    }
}

template <blit_kind K>
void draw(const blit_geom& g, const gfx_target& t, const uint8_t* tables, const uint8_t* plane_bytes)
{
    const bool screen = gfx_is_screen(t);
    if (screen)
        ega.rotate_function = function_of(K);
    for (int ones = 0; ones < 2; ++ones) {
        const constant_op op = constant_effect(K, ones != 0);
        const unsigned planes = plane_bytes[ones] >> 4;
        for (int p = 0; p < 4; ++p)
            if (op != constant_op::none && (planes & (1u << p)))
                constant_plane<K>(g, t, tables, p, op);
    }
    if (screen)
        stored_on_screen<K>(g, tables, plane_bytes);
    else
        stored_on_buffer<K>(g, t, tables, plane_bytes);
    if (screen)
        ega.rotate_function = EGA_REPLACE;
}

}  // namespace

void blit_body(blit_kind kind, farptr picture, int16_t x, int16_t y, bool clip)
{
    const gfx_target t = gfx_current();
    const int w = pic_word(picture, PIC_W);
    blit_geom g{};
    g.pseg = far_seg(picture);
    g.src = uint16_t(far_off(picture) + PIC_DATA);
    g.w = uint16_t(w);
    g.stride = pic_plane_stride(picture);
    g.s = x & 7;
    int u = x >> 3, r = y, n = pic_word(picture, PIC_H);
    g.v = w;
    bool right_clipped = false;
    if (clip) {
        if (r < t.clip_y0) {
            if (t.clip_y0 >= r + n)
                return;
            g.src = uint16_t(g.src + uint16_t(((t.clip_y0 - r) & 0xFF) * (w & 0xFF)));
            const int end = r + n;
            n = end - t.clip_y0;
            if (end > t.clip_y1) {
                if (t.clip_y1 <= t.clip_y0)
                    return;
                n = t.clip_y1 - t.clip_y0;
            }
            r = t.clip_y0;
        } else if (r + n > t.clip_y1) {
            if (r >= t.clip_y1)
                return;
            n = t.clip_y1 - r;
        }
        if (u < t.clip_x0) {
            if (t.clip_x0 >= u + w)
                return;
            // Drawn to its own right end: the clip's right edge is not applied.
            g.v = u + w - t.clip_x0;
            g.src = uint16_t(g.src + (t.clip_x0 - u));
            g.carry = true;
            u = t.clip_x0;
        } else if (u + w >= t.clip_x1) {
            if (u >= t.clip_x1)
                return;
            g.v = t.clip_x1 - u;
            right_clipped = true;
        }
    }
    if (n <= 0 || g.v <= 0)
        return;
    g.n = gfx_rows_in_segment(unsigned(g.v), n);
    g.spill = g.s != 0 && !right_clipped;
    g.d = uint16_t(u + gfx_row_offset(t, r));
    g.step = gfx_row_step(t);
    g.first_mask = g.carry ? 0xFF : uint8_t(0xFF >> g.s);
    g.spill_mask = uint8_t(0xFF << (8 - g.s));

    uint8_t tables[40];
    for (int i = 0; i < 40; ++i)
        tables[i] = clip ? img_get(P_blit_plane_tables_clip, i) : img_get(P_blit_plane_tables, i);
    uint8_t plane_bytes[4];
    for (int k = 0; k < 4; ++k)
        plane_bytes[k] = pic_byte(picture, uint16_t(PIC_PLANES + k));

    switch (kind) {
    case blit_kind::copy: draw<blit_kind::copy>(g, t, tables, plane_bytes); break;
    case blit_kind::or_: draw<blit_kind::or_>(g, t, tables, plane_bytes); break;
    case blit_kind::and_: draw<blit_kind::and_>(g, t, tables, plane_bytes); break;
    case blit_kind::xor_: draw<blit_kind::xor_>(g, t, tables, plane_bytes); break;
    }
}
