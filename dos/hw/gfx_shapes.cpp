// The shapes every build draws alike out of its own fills: the one-row
// fill and the rectangle outline.

#include "gfx_draw.h"

void gfx_fill_row(int16_t x, int16_t y, int16_t w, uint8_t colour) { gfx_fill_rect(x, y, w, 1, colour); }

void draw_rect_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour)
{
    if (x1 < x0 || y1 < y0)
        return;
    const int16_t w = int16_t(x1 - x0 + 1), h = int16_t(y1 - y0 + 1);
    gfx_fill_row(x0, y0, w, colour);
    gfx_fill_row(x0, y1, w, colour);
    gfx_fill_rect(x0, y0, 1, h, colour);
    gfx_fill_rect(x1, y0, 1, h, colour);
}
