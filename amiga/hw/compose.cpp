#include "amem.h"
#include "compose_line.h"
#include "display.h"
#include "display_layout.h"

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

// A segment's pixels on one line: a colour index 0-3 for each of its 16
// columns, the leftmost first (the two data words are two planes).
struct spr_row {
    bool on;
    int x;
    uint8_t v[16];
};

spr_row row_of(const spr_segment* s, int y)
{
    spr_row r{s != nullptr, s != nullptr ? s->x : 0, {}};
    if (s == nullptr) return r;
    const uint32_t at = s->data + 4 * uint32_t(y - s->top);
    const uint16_t a = amem_rd16(at), b = amem_rd16(at + 2);
    const uint64_t half[2] = {line_spread.v[a >> 8] | line_spread.v[b >> 8] << 1,
                              line_spread.v[a & 0xFF] | line_spread.v[b & 0xFF] << 1};
    std::memcpy(r.v, half, 16);
    return r;
}

// Colour index of the row's pixel at column x, 0 outside its 16 columns.
int row_pixel(const spr_row& r, int x)
{
    const unsigned k = unsigned(x - r.x);
    return r.on && k <= 15 ? r.v[k] : 0;
}

// Puts 16 sprite colours from low-resolution column x on where they are
// not 0. Sprite pixels are as irregular as the pictures, so inside the
// line eight at a time are selected by a mask rather than by branches.
void overlay(uint8_t* idx, bool hires, int x, const uint8_t colour[16])
{
    if (!hires && x >= 0 && x <= LOWRES - 16) {
        for (int h = 0; h < 16; h += 8) {
            uint64_t c, d;
            std::memcpy(&c, colour + h, 8);
            std::memcpy(&d, idx + x + h, 8);
            // colours are below 0x80: adding 0x7F sets a byte's top bit
            // exactly when it is not 0, without a carry into the next
            const uint64_t mask = (((c + 0x7F7F7F7F7F7F7F7Fu) & 0x8080808080808080u) >> 7) * 0xFF;
            d = (d & ~mask) | c;
            std::memcpy(idx + x + h, &d, 8);
        }
        return;
    }
    for (int k = 0; k < 16; k++) {
        const int col = x + k;
        if (col < 0 || col >= LOWRES || colour[k] == 0) continue;
        if (hires)
            idx[2 * col] = idx[2 * col + 1] = colour[k];
        else
            idx[col] = colour[k];
    }
}

// The sprites over one line's playfield indices, only where their
// segments are: pairs (6, 7) to (0, 1), each over what earlier pairs put
// and a zero pixel leaving what is behind it, so the lower pairs are in
// front. Within a pair the odd sprite is put first so that the even one
// is in front of it; an attached pair makes one 15-colour pixel of both.
void sprite_line(int y, uint8_t* idx, bool hires)
{
    for (int pair = 3; pair >= 0; pair--) {
        const spr_segment* es = segment_on(2 * pair, y);
        const spr_segment* os = segment_on(2 * pair + 1, y);
        if (es == nullptr && os == nullptr) continue;
        const spr_row e = row_of(es, y), o = row_of(os, y);
        const bool attached = os != nullptr && os->attach;
        const int base = attached ? 16 : 16 + 4 * pair;
        uint8_t colour[16];
        if (o.on) {
            for (int k = 0; k < 16; k++) {
                const int v = attached ? 4 * o.v[k] + row_pixel(e, o.x + k) : o.v[k];
                colour[k] = uint8_t(v != 0 ? base + v : 0);
            }
            overlay(idx, hires, o.x, colour);
        }
        if (e.on) {
            for (int k = 0; k < 16; k++) {
                // an attached pair's columns under the odd sprite are done
                const int v = attached && unsigned(e.x + k - o.x) <= 15 ? 0 : e.v[k];
                colour[k] = uint8_t(v != 0 ? base + v : 0);
            }
            overlay(idx, hires, e.x, colour);
        }
    }
}

// A plane whose address is 0 reads as this row of zeros (a row holds at
// most 65535 bytes).
const uint8_t zero_row[65536] = {};

// The playfield's colour indices of one line, one per pixel of the
// viewport's resolution (320 low-resolution or 640 high-resolution
// columns); idx has room for LINE_BEFORE bytes before it and LINE_AFTER
// after the columns.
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
    // decoding starts at the byte that holds column j0, so it writes a few
    // columns either side, which are cleared after
    uint8_t* at = idx + j0 - (bx0 & 7);
    if (np == 0)
        std::memset(at, 0, size_t(8 * (byte1 - byte0)));
    else
        compose_line_decode(rows, np, byte0, byte1, at);
    std::memset(idx, 0, size_t(j0));
    std::memset(idx + j1, 0, size_t(ncols - j1));
}

// rows, when given, gets one flag a line: whether the line changed.
bool black(uint32_t* frame, uint8_t* rows)
{
    uint32_t diff = 0;
    for (int y = 0; y < FRAME_H; y++) {
        uint32_t line = 0;
        for (uint32_t* p = frame + y * FRAME_W; p < frame + (y + 1) * FRAME_W; p++) line |= *p, *p = 0;
        if (rows != nullptr) rows[y] = line != 0;
        diff |= line;
    }
    return diff != 0;
}

// What the host's frame holds, line by line: the indices and colours last
// put there. From one picture to the next most lines of the game's screens
// come out the same, and their indices are a quarter or an eighth of the
// bytes of their pixels, so such a line is compared by them and not put
// again. Only for a frame that nothing else writes.
struct kept_line {
    bool valid, hires;
    uint32_t rgb[32];
    uint8_t idx[FRAME_W];
};
kept_line kept[FRAME_H];
const uint32_t* kept_frame = nullptr;

void forget_kept()
{
    for (kept_line& k : kept) k.valid = false;
}

// Whether line y of the frame already holds these indices in these colours;
// if not, they are kept as what it will hold.
bool line_kept(int y, const uint8_t* idx, bool hires, const uint32_t rgb[32])
{
    kept_line& k = kept[y];
    const size_t n = hires ? FRAME_W : LOWRES;
    if (k.valid && k.hires == hires && std::memcmp(k.rgb, rgb, sizeof k.rgb) == 0 && std::memcmp(k.idx, idx, n) == 0)
        return true;
    k.valid = true;
    k.hires = hires;
    std::memcpy(k.rgb, rgb, sizeof k.rgb);
    std::memcpy(k.idx, idx, n);
    return false;
}

bool compose_lines(uint32_t* frame, bool keep, uint8_t* rows)
{
    const view_snap* s = display_snap(shown_view);
    if (s == nullptr || s->nvp == 0) {
        forget_kept();
        return black(frame, rows);
    }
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
    bool changed = false, recolour = true;
    uint8_t line[LINE_BEFORE + FRAME_W + LINE_AFTER];
    uint8_t* const idx = line + LINE_BEFORE;
    uint32_t rgb[32];
    for (int y = 0; y < FRAME_H; y++) {
        const vp_snap* v = nullptr;
        for (int i = 0; i < s->nvp && v == nullptr; i++)
            if (s->vp[i].dy <= y && y < s->vp[i].dy + int(s->vp[i].dheight)) v = &s->vp[i];
        if (v != nullptr && v != last) {
            load_palette(v->colormap, pal);
            pos = 0;
            last = v;
            recolour = true;
        }
        for (; v != nullptr && pos < v->ncop; pos++) {
            const cop_ins& c = v->cop[pos];
            if (c.op == COP_WAIT) {
                if (y < int16_t(c.a) + v->dy + (c.b > 64 ? 1 : 0)) break;
            } else if (c.a >= 0x180 && c.a <= 0x1BE) {
                pal[(c.a - 0x180) / 2] = c.b & 0x0FFF;
                recolour = true;
            }
        }
        // the colours stay as they are between the copper's moves
        if (recolour)
            for (int i = 0; i < 32; i++) rgb[i] = rgb32(pal[i]);
        recolour = false;
        const bool hires = v != nullptr && (v->modes & HIRES);
        const int ncols = hires ? FRAME_W : LOWRES;
        if (v != nullptr)
            playfield_line(*v, y, idx, ncols);
        else
            std::memset(idx, 0, LOWRES);
        if (sprites) sprite_line(y, idx, hires);
        if (keep && line_kept(y, idx, hires, rgb)) {
            if (rows != nullptr) rows[y] = 0;
            continue;
        }
        // once one pixel differs the rest need not be compared, unless
        // each line's own change is asked for
        const bool differs = compose_line_put(frame + y * FRAME_W, idx, hires, rgb, !changed || rows != nullptr);
        if (rows != nullptr) rows[y] = differs;
        changed |= differs;
    }
    return changed;
}

}  // namespace

bool compose(uint32_t* frame)
{
    // another frame written here may be the kept one
    if (frame == kept_frame) forget_kept();
    return compose_lines(frame, false, nullptr);
}

bool compose_kept(uint32_t* frame, uint8_t* rows)
{
    if (frame != kept_frame) forget_kept();
    kept_frame = frame;
    return compose_lines(frame, true, rows);
}
