/*
 * Draws lines, rectangles and text, and scrolls areas, in the planar bitmap that a RastPort in
 * 68000 memory points to. Each drawing call copies the pens, mode, mask and plane addresses once
 * through pen_setup; lines, fills and text then go pixel by pixel through plot, which clips and
 * applies them. Scrolling moves plane bits itself by way of a scratch buffer. Pens and position
 * stay in the RastPort between calls, so they must be set before drawing.
 */
#include "arast.h"

#include "agfx.h"
#include "amem.h"

#include <cstdlib>
#include <vector>

namespace {

// What one drawing call needs, read from the RastPort when it starts.
struct pen_ctx {
    bool ok;  // false: no BitMap, nothing is drawn
    uint32_t bpr, rows, width, depth;
    uint32_t planes[8];
    uint8_t mask, fg, bg, mode;
};

pen_ctx pen_setup(uint32_t rp)
{
    // Zeroed, so ok stays false when the RastPort has no bitmap.
    pen_ctx c{};
    const uint32_t bm = amem_rd32(rp + RastPort::BitMap);
    if (bm == 0) return c;
    c.ok = true;
    c.bpr = amem_rd16(bm + BitMap::BytesPerRow);
    c.rows = amem_rd16(bm + BitMap::Rows);
    // Taken from the row bytes, so the padding pixels at the right of a row can be drawn on too.
    c.width = c.bpr * 8;
    c.depth = amem_rd8(bm + BitMap::Depth);
    // planes has eight entries, so a larger stored depth must not reach the loop.
    if (c.depth > 8) c.depth = 8;
    for (uint32_t p = 0; p < c.depth; p++) c.planes[p] = amem_rd32(bm + BitMap::Planes + 4 * p);
    c.mask = amem_rd8(rp + RastPort::Mask);
    c.fg = amem_rd8(rp + RastPort::FgPen);
    c.bg = amem_rd8(rp + RastPort::BgPen);
    c.mode = amem_rd8(rp + RastPort::DrawMode);
    return c;
}

void plot(const pen_ctx& c, int x, int y, bool source)
{
    // The sign tests come before the unsigned compares and keep the offset below from going
    // outside the plane.
    if (x < 0 || y < 0 || uint32_t(x) >= c.width || uint32_t(y) >= c.rows) return;
    // INVERSVID swaps drawn and undrawn pixels before the mode is applied.
    const bool set = source != bool(c.mode & INVERSVID);
    const uint32_t off = uint32_t(y) * c.bpr + uint32_t(x >> 3);
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    // COMPLEMENT flips the masked planes and ignores both pens. It is tested first, so it wins
    // when JAM2 is also set.
    if (c.mode & COMPLEMENT) {
        if (!set) return;
        for (uint32_t p = 0; p < c.depth; p++)
            if (c.mask & (1 << p)) amem_wr8(c.planes[p] + off, amem_rd8(c.planes[p] + off) ^ bit);
        return;
    }
    uint8_t colour;
    if (set)
        colour = c.fg;
    else if (c.mode & JAM2)
        colour = c.bg;
    else
        return;
    // Bit p of the colour goes to plane p: colour 5 sets planes 0 and 2 and clears the others that
    // the mask allows.
    for (uint32_t p = 0; p < c.depth; p++) {
        if (!(c.mask & (1 << p))) continue;
        const uint8_t v = amem_rd8(c.planes[p] + off);
        amem_wr8(c.planes[p] + off, (colour >> p) & 1 ? uint8_t(v | bit) : uint8_t(v & ~bit));
    }
}

// Unlike plot, this and put_pixel do no clipping; the caller must give coordinates inside the
// bitmap.
bool pixel(const pen_ctx& c, uint32_t plane, int x, int y)
{
    return (amem_rd8(plane + uint32_t(y) * c.bpr + uint32_t(x >> 3)) >> (7 - (x & 7))) & 1;
}

void put_pixel(const pen_ctx& c, uint32_t plane, int x, int y, bool on)
{
    const uint32_t at = plane + uint32_t(y) * c.bpr + uint32_t(x >> 3);
    const uint8_t bit = uint8_t(0x80 >> (x & 7)), v = amem_rd8(at);
    amem_wr8(at, on ? uint8_t(v | bit) : uint8_t(v & ~bit));
}

// In pixels, one scratch byte for each: 640 * 512 = 0x50000.
constexpr uint32_t SCROLL_MAX = 0x50000;

}  // namespace

void gfx_SetAPen(uint32_t rp, uint8_t pen) { amem_wr8(rp + RastPort::FgPen, pen); }
void gfx_SetBPen(uint32_t rp, uint8_t pen) { amem_wr8(rp + RastPort::BgPen, pen); }
void gfx_SetDrMd(uint32_t rp, uint8_t mode) { amem_wr8(rp + RastPort::DrawMode, mode); }

void gfx_Move(uint32_t rp, int16_t x, int16_t y)
{
    amem_wr16(rp + RastPort::cp_x, uint16_t(x));
    amem_wr16(rp + RastPort::cp_y, uint16_t(y));
}

void gfx_Draw(uint32_t rp, int16_t x1, int16_t y1)
{
    int x = int16_t(amem_rd16(rp + RastPort::cp_x)), y = int16_t(amem_rd16(rp + RastPort::cp_y));
    // The position moves even if there is no bitmap to draw on.
    gfx_Move(rp, x1, y1);
    const pen_ctx c = pen_setup(rp);
    if (!c.ok) return;
    const uint16_t pattern = amem_rd16(rp + RastPort::LinePtrn);
    const int dx = std::abs(x1 - x), dy = std::abs(y1 - y);
    const int sx = x <= x1 ? 1 : -1, sy = y <= y1 ? 1 : -1;
    // The longer axis advances at every step and both ends are drawn, so a line has n + 1 pixels.
    const int n = dx > dy ? dx : dy;
    // Starting at half spreads the side steps evenly: from (0,0) to (4,2) the line goes through
    // (1,0), (2,1) and (3,1).
    int error = n >> 1;
    for (int k = 0; k <= n; k++) {
        // The pattern starts again at bit 15 for each line and repeats after 16 pixels.
        plot(c, x, y, (pattern >> (15 - k % 16)) & 1);
        if (dx > dy) {
            x += sx;
            error -= dy;
            if (error < 0) error += dx, y += sy;
        } else {
            y += sy;
            error -= dx;
            if (error < 0) error += dy, x += sx;
        }
    }
}

void gfx_RectFill(uint32_t rp, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax)
{
    // Both corners are included, so equal corners fill one pixel and reversed ones none.
    if (xmax < xmin || ymax < ymin) return;
    const pen_ctx c = pen_setup(rp);
    if (!c.ok) return;
    for (int y = ymin; y <= ymax; y++)
        for (int x = xmin; x <= xmax; x++) plot(c, x, y, true);
}

void gfx_Text(uint32_t rp, const char* text, int length)
{
    if (length <= 0) return;
    const int16_t x0 = int16_t(amem_rd16(rp + RastPort::cp_x)), y0 = int16_t(amem_rd16(rp + RastPort::cp_y));
    const pen_ctx c = pen_setup(rp);
    for (int i = 0; c.ok && i < length; i++)
        for (int r = 0; r < 8; r++) {
            const uint8_t bits = font8_row(uint8_t(text[i]), r);
            // y0 is the baseline: the eight glyph rows run from y0 - 6 to y0 + 1.
            for (int b = 0; b < 8; b++) plot(c, x0 + 8 * i + b, y0 - 6 + r, (bits >> (7 - b)) & 1);
        }
    // Advances past the text even when nothing could be drawn, so five characters move x by 40.
    amem_wr16(rp + RastPort::cp_x, uint16_t(x0 + 8 * length));
}

int gfx_TextLength(uint32_t, const char*, int length) { return length * 8; }

void gfx_ScrollRaster(uint32_t rp, int16_t dx, int16_t dy, int16_t xmin16, int16_t ymin16, int16_t xmax16,
                      int16_t ymax16)
{
    const pen_ctx c = pen_setup(rp);
    if (!c.ok) return;
    // Clamping to the bitmap here is what allows pixel and put_pixel to work unchecked.
    int xmin = xmin16 < 0 ? 0 : xmin16, ymin = ymin16 < 0 ? 0 : ymin16;
    int xmax = xmax16 > int(c.width) - 1 ? int(c.width) - 1 : xmax16;
    int ymax = ymax16 > int(c.rows) - 1 ? int(c.rows) - 1 : ymax16;
    if (xmin > xmax || ymin > ymax || c.depth == 0) return;
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    // An area too large for the scratch buffer is left as it was.
    if (uint64_t(w) * uint64_t(h) > SCROLL_MAX) return;
    // Shared by all calls, so two scrolls must not run at the same time.
    static std::vector<uint8_t> scratch(SCROLL_MAX);
    for (uint32_t p = 0; p < c.depth; p++) {
        if (!(c.mask & (1 << p))) continue;
        const bool fill = (c.bg >> p) & 1;
        // The plane's whole area is gathered before anything is written back, as source and
        // destination overlap.
        for (int k = 0; k < h; k++)
            for (int j = 0; j < w; j++) {
                // A positive dx moves the picture left and a positive dy moves it up. With w = 10
                // and dx = 3, columns 0 to 6 take 3 to 9, and columns 7 to 9 get the background
                // pen.
                const bool inside = j + dx >= 0 && j + dx < w && k + dy >= 0 && k + dy < h;
                scratch[size_t(k) * size_t(w) + size_t(j)] =
                    inside ? pixel(c, c.planes[p], xmin + j + dx, ymin + k + dy) : fill;
            }
        for (int k = 0; k < h; k++)
            for (int j = 0; j < w; j++)
                put_pixel(c, c.planes[p], xmin + j, ymin + k, scratch[size_t(k) * size_t(w) + size_t(j)]);
    }
}
