#include "agfx.h"
#include "amem.h"
#include "display.h"

#include <algorithm>
#include <cstring>

// The display hardware's picture, one line at a time: the viewport on the
// line, the copper's colour moves up to the line, the bitplanes and the
// sprites. Everything but the snapshot is read live from the image.

namespace {

constexpr int SPRITES = 8, SEGS = 8, LOWRES = 320;
constexpr uint32_t MEM_END = AMEM_SIZE;

struct spr_segment {
    int top, bottom, x;
    bool attach;
    uint32_t data;
};

spr_segment spr_seg[SPRITES][SEGS];
int spr_nseg[SPRITES];

// Each bit of a byte spread into its own byte, bit 7 first: eight pixels
// of one plane at a time.
struct spread_table {
    uint64_t v[256];
    constexpr spread_table() : v()
    {
        for (int b = 0; b < 256; b++) {
            uint64_t x = 0;
            for (int i = 0; i < 8; i++)
                if (b & (0x80 >> i)) x |= uint64_t(1) << (8 * i);
            v[b] = x;
        }
    }
};
constexpr spread_table spread;

uint32_t rgb32(uint16_t c)
{
    return uint32_t((c >> 8) & 15) * 17 << 16 | uint32_t((c >> 4) & 15) * 17 << 8 | uint32_t(c & 15) * 17;
}

// Sprite pointers from every MOVE of the snapshot; false when no move
// names a sprite pointer.
bool sprite_pointers(const view_snap& s, uint32_t ptr[SPRITES])
{
    bool any = false;
    std::fill(ptr, ptr + SPRITES, 0u);
    for (int v = 0; v < s.nvp; v++)
        for (int i = 0; i < s.vp[v].ncop; i++) {
            const cop_ins& c = s.vp[v].cop[i];
            if (c.op != COP_MOVE || c.a < 0x120 || c.a > 0x13E) continue;
            any = true;
            uint32_t& p = ptr[(c.a - 0x120) / 4];
            p = (c.a & 2) ? (p & 0xFFFF0000u) | c.b : (p & 0xFFFFu) | uint32_t(c.b) << 16;
        }
    return any;
}

void collect_segments(int n, uint32_t ptr)
{
    spr_nseg[n] = 0;
    uint32_t at = ptr & ~1u;
    if (at <= 3 || at > MEM_END - 4) return;
    while (spr_nseg[n] < SEGS) {
        const uint16_t pos = amem_rd16(at), ctl = amem_rd16(at + 2);
        if (pos == 0 && ctl == 0) return;
        const int vstart = (ctl & 4) << 6 | pos >> 8, vstop = (ctl & 2) << 7 | ctl >> 8;
        const int height = vstop - vstart;
        if (height < 1 || height > 256) return;
        const uint32_t next = at + 4 + 4 * uint32_t(height);
        if (next > MEM_END) return;
        spr_seg[n][spr_nseg[n]++] = {vstart - 44, vstop - 44, ((pos & 0xFF) << 1 | (ctl & 1)) - 128,
                                     (ctl & 0x80) != 0, at + 4};
        if (next + 4 > MEM_END) return;
        at = next;
    }
}

const spr_segment* segment_on(int n, int y)
{
    for (int i = 0; i < spr_nseg[n]; i++)
        if (spr_seg[n][i].top <= y && y < spr_seg[n][i].bottom) return &spr_seg[n][i];
    return nullptr;
}

// Colour index of a segment's pixel at column x, 0 outside its 16 columns.
int seg_pixel(const spr_segment* s, uint16_t data, uint16_t datb, int x)
{
    if (s == nullptr || x < s->x || x >= s->x + 16) return 0;
    const uint16_t bit = uint16_t(0x8000 >> (x - s->x));
    return ((datb & bit) ? 2 : 0) | ((data & bit) ? 1 : 0);
}

// The sprite line: 0 or a colour index 17-31 for each low-resolution
// column; returns false when no sprite touches the line.
bool sprite_line(int y, uint8_t line[LOWRES], int& lo, int& hi)
{
    bool any = false;
    lo = LOWRES, hi = -1;
    for (int pair = 3; pair >= 0; pair--) {
        const spr_segment* e = segment_on(2 * pair, y);
        const spr_segment* o = segment_on(2 * pair + 1, y);
        if (e == nullptr && o == nullptr) continue;
        if (!any) std::memset(line, 0, LOWRES);
        any = true;
        uint16_t ea = 0, eb = 0, oa = 0, ob = 0;
        if (e) ea = amem_rd16(e->data + 4 * uint32_t(y - e->top)), eb = amem_rd16(e->data + 4 * uint32_t(y - e->top) + 2);
        if (o) oa = amem_rd16(o->data + 4 * uint32_t(y - o->top)), ob = amem_rd16(o->data + 4 * uint32_t(y - o->top) + 2);
        const int from = std::max(0, std::min(e ? e->x : o->x, o ? o->x : e->x));
        const int to = std::min(LOWRES - 1, std::max(e ? e->x + 15 : o->x + 15, o ? o->x + 15 : e->x + 15));
        lo = std::min(lo, from), hi = std::max(hi, to);
        const int base = 16 + 4 * pair;
        const bool attached = o != nullptr && o->attach;
        for (int x = from; x <= to; x++) {
            const int ev = seg_pixel(e, ea, eb, x), ov = seg_pixel(o, oa, ob, x);
            if (attached) {
                const int v = 4 * ov + ev;
                if (v != 0) line[x] = uint8_t(16 + v);
            } else if (ev != 0) {
                line[x] = uint8_t(base + ev);
            } else if (ov != 0) {
                line[x] = uint8_t(base + ov);
            }
        }
    }
    return any;
}

// A plane whose address is 0 reads as this row of zeros (a row holds at
// most 65535 bytes).
const uint8_t zero_row[65536] = {};

// Eight pixels of NP planes at a time, one byte of each plane.
template <int NP>
void decode(const uint8_t* const rows[], int byte0, int byte1, uint8_t* tmp)
{
    for (int b = byte0; b < byte1; b++) {
        uint64_t acc = 0;
        for (int p = 0; p < NP; p++) acc |= spread.v[rows[p][b]] << p;
        std::memcpy(tmp + 8 * (b - byte0), &acc, 8);
    }
}

// The playfield's colour indices of one line, one per pixel of the
// viewport's resolution (320 low-resolution or 640 high-resolution
// columns).
void playfield_line(const vp_snap& v, int y, uint8_t* idx, int ncols)
{
    const int by = y - v.dy + v.ry;
    const int bits = v.bytes_per_row * 8;
    // columns j with 0 <= j - dx < DWidth and 0 <= j - dx + rx < bits
    const int j0 = std::max({0, int(v.dx), v.dx - v.rx});
    const int j1 = std::min({ncols, v.dx + int(v.dwidth), v.dx - v.rx + bits});
    if (v.depth == 0 || by < 0 || by >= v.rows || j0 >= j1) {
        std::memset(idx, 0, size_t(ncols));
        return;
    }
    const int bx0 = j0 - v.dx + v.rx, bx1 = j1 - v.dx + v.rx;
    const int byte0 = bx0 >> 3, byte1 = (bx1 + 7) >> 3;
    const uint8_t* rows[6];
    int np = 0;
    for (int p = 0; p < v.depth; p++) {
        rows[p] = zero_row;
        if (v.planes[p] == 0) continue;
        const uint64_t row = uint64_t(v.planes[p]) + uint64_t(by) * v.bytes_per_row;
        if (row + uint64_t(byte1) > MEM_END) amem_fault(uint32_t(std::max<uint64_t>(row + uint64_t(byte0), MEM_END)));
        rows[p] = amem + row;
        np = p + 1;
    }
    alignas(8) uint8_t tmp[8 * 84];
    switch (np) {
    case 1: decode<1>(rows, byte0, byte1, tmp); break;
    case 2: decode<2>(rows, byte0, byte1, tmp); break;
    case 3: decode<3>(rows, byte0, byte1, tmp); break;
    case 4: decode<4>(rows, byte0, byte1, tmp); break;
    case 5: decode<5>(rows, byte0, byte1, tmp); break;
    case 6: decode<6>(rows, byte0, byte1, tmp); break;
    default: std::memset(tmp, 0, sizeof tmp); break;
    }
    std::memset(idx, 0, size_t(j0));
    std::memcpy(idx + j0, tmp + (bx0 & 7), size_t(j1 - j0));
    std::memset(idx + j1, 0, size_t(ncols - j1));
}

// Writes a line of colours; returns the bits in which any pixel changed.
uint64_t put_line(uint32_t* out, const uint8_t* idx, bool hires, const uint32_t rgb[32])
{
    uint64_t diff = 0;
    if (hires) {
        for (int i = 0; i < FRAME_W; i++) {
            const uint32_t c = rgb[idx[i] & 31];
            diff |= out[i] ^ c;
            out[i] = c;
        }
        return diff;
    }
    // a low-resolution pixel is two frame pixels: one 64-bit store
    uint64_t twice[32];
    for (int i = 0; i < 32; i++) twice[i] = uint64_t(rgb[i]) << 32 | rgb[i];
    for (int j = 0; j < LOWRES; j++) {
        const uint64_t c = twice[idx[j] & 31];
        uint64_t old;
        std::memcpy(&old, out + 2 * j, 8);
        diff |= old ^ c;
        std::memcpy(out + 2 * j, &c, 8);
    }
    return diff;
}

bool black(uint32_t* frame)
{
    uint32_t diff = 0;
    for (int i = 0; i < FRAME_W * FRAME_H; i++) diff |= frame[i], frame[i] = 0;
    return diff != 0;
}

}  // namespace

bool compose(uint32_t* frame)
{
    const view_snap* s = display_snap(shown_view);
    if (s == nullptr || s->nvp == 0) return black(frame);
    uint16_t pal[32];
    load_palette(s->vp[0].colormap, pal);
    uint32_t ptr[SPRITES];
    const bool sprites = sprite_pointers(*s, ptr) && sprite_dma;
    for (int n = 0; n < SPRITES; n++) {
        spr_nseg[n] = 0;
        if (sprites) collect_segments(n, ptr[n]);
    }
    const vp_snap* last = nullptr;
    int pos = 0;
    uint64_t diff = 0;
    uint8_t idx[FRAME_W], spr[LOWRES];
    uint32_t rgb[32];
    for (int y = 0; y < FRAME_H; y++) {
        const vp_snap* v = nullptr;
        for (int i = 0; i < s->nvp && v == nullptr; i++)
            if (s->vp[i].dy <= y && y < s->vp[i].dy + int(s->vp[i].dheight)) v = &s->vp[i];
        if (v != nullptr && v != last) {
            load_palette(v->colormap, pal);
            pos = 0;
            last = v;
        }
        for (; v != nullptr && pos < v->ncop; pos++) {
            const cop_ins& c = v->cop[pos];
            if (c.op == COP_WAIT) {
                if (y < int16_t(c.a) + v->dy + (c.b > 64 ? 1 : 0)) break;
            } else if (c.a >= 0x180 && c.a <= 0x1BE) {
                pal[(c.a - 0x180) / 2] = c.b & 0x0FFF;
            }
        }
        for (int i = 0; i < 32; i++) rgb[i] = rgb32(pal[i]);
        const bool hires = v != nullptr && (v->modes & HIRES);
        const int ncols = hires ? FRAME_W : LOWRES;
        if (v != nullptr)
            playfield_line(*v, y, idx, ncols);
        else
            std::memset(idx, 0, LOWRES);
        int lo, hi;
        if (sprites && sprite_line(y, spr, lo, hi)) {
            for (int x = lo; x <= hi; x++) {
                if (spr[x] == 0) continue;
                if (hires)
                    idx[2 * x] = idx[2 * x + 1] = spr[x];
                else
                    idx[x] = spr[x];
            }
        }
        diff |= put_line(frame + y * FRAME_W, idx, hires, rgb);
    }
    return diff != 0;
}
