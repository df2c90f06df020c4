// Scanline spans, single pixels, the window's sky and the row widths of the
// road picture.

#include "blit.h"
#include "options.h"
#include "road.h"
#include "shape.h"
#include "var.h"

namespace {

constexpr uint32_t ROW_BYTES = 40;
constexpr int16_t LAST_COLUMN = 319;

enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

// The widths of the row walked last; a width byte of 0xFF keeps them.
row_width_pair prev_widths;

void put_word(uint32_t at, uint16_t bits)
{
    amem_wr16(at, g_original_bugs ? bits : uint16_t(amem_rd16(at) | bits));
}

uint32_t plot_plane_address()
{
    return amem_rd32(var_addr(V_dest_planes) + (uint32_t(var_get(V_plot_plane)) & 0x1C));
}

bool plot_visible(int16_t x, int16_t y)
{
    return x >= 0 && x <= LAST_COLUMN && y >= 10 && y < var_get(V_horizon);
}

uint32_t pixel_byte(int16_t x, int16_t y)
{
    return plot_plane_address() + uint32_t(y) * ROW_BYTES + uint32_t(x >> 3);
}

}  // namespace

uint16_t road_left_mask(int column)
{
    return uint16_t(0xFFFF >> (column & 15));
}

uint16_t road_right_mask(int column)
{
    return uint16_t(0xFFFF << (15 - (column & 15)));
}

void fill_row_span(uint32_t plane, uint32_t row_offset, int16_t x1, int16_t x2)
{
    const int16_t cl = var_get(V_clip_rect, CLIP_LEFT), cr = var_get(V_clip_rect, CLIP_RIGHT);
    if (x1 > cr || x2 < cl) return;
    // The clip's right edge may be the window's exclusive 320; a span that
    // reached it would set the first pixel of the next scanline.
    int a = x1 > cl ? x1 : cl, b = x2 < cr ? x2 : cr;
    if (a < 0) a = 0;
    if (b > LAST_COLUMN) b = LAST_COLUMN;
    const int first = (a / 8) & ~1, last = (b / 8) & ~1;
    if (last < first) return;
    const int words = (last - first) / 2 + 1;
    blit_wait();
    const uint32_t at = plane + row_offset + uint32_t(first);
    if (words == 1) {
        put_word(at, uint16_t(road_left_mask(a) & road_right_mask(b)));
        return;
    }
    put_word(at, road_left_mask(a));
    for (int w = 1; w < words - 1; ++w) amem_wr16(at + 2 * uint32_t(w), 0xFFFF);
    put_word(at + 2 * uint32_t(words - 1), road_right_mask(b));
}

void clear_window()
{
    const int16_t top = var_get(V_clip_rect, CLIP_TOP), rows = int16_t(var_get(V_horizon) - top);
    const int16_t left = var_get(V_clip_rect, CLIP_LEFT);
    const int16_t width = int16_t(((var_get(V_clip_rect, CLIP_RIGHT) - left) >> 3) & ~1);
    // A blit of no rows or no words would run the blitter's largest size.
    if (rows <= 0 || width <= 0) return;
    for (int p = 0; p < 5; ++p) {
        const uint32_t plane = var_get(V_dest_planes, p);
        if (p == 2)
            blit_fill_rect(plane, left, top, width, rows);
        else
            blit_clear_rect(plane, left, top, width, rows);
    }
}

void plot_pixel_clear(int16_t x, int16_t y)
{
    if (!plot_visible(x, y)) return;
    const uint32_t at = pixel_byte(x, y);
    amem_wr8(at, uint8_t(amem_rd8(at) & ~(0x80 >> (x & 7))));
}

void road_plot_pixel_set(int16_t x, int16_t y)
{
    if (!plot_visible(x, y)) return;
    const uint32_t at = pixel_byte(x, y);
    amem_wr8(at, uint8_t(amem_rd8(at) | (0x80 >> (x & 7))));
}

row_width_pair row_widths(uint32_t record)
{
    const uint8_t code = amem_rd8(record);
    const bool first = var_get(V_row_index) == 0;
    row_width_pair w;
    if (code == 0xFF) {
        w = first ? row_width_pair{var_get(V_road_left_width), var_get(V_road_right_width)} : prev_widths;
    } else {
        w = {int16_t(320 + 64 * (code >> 4)), int16_t(320 + 64 * (code & 15))};
        if (first) {
            var_set(V_road_left_width, w.left);
            var_set(V_road_right_width, w.right);
        }
    }
    prev_widths = w;
    return w;
}
