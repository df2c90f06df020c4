/*
 * Prints and draws on one RastPort, which text_init allocates and text_shutdown frees; the calls
 * between find it through V_text_rastport. Moving and setting the pen change its lasting state,
 * which later prints use. Erasing and the cursor save the pen, mode and position and put them
 * back, so they can come between prints.
 */
#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "arast.h"
#include "files.h"
#include "var.h"
#include "video.h"

#include <cstring>

// The high-score screens' text routines, all on text_rastport, which draws
// into bitmap_a.

namespace {

uint32_t rp() { return var_get(V_text_rastport); }

struct pen_state {
    uint8_t fg, mode;
    uint16_t x, y;
};

pen_state save_pen()
{
    const uint32_t r = rp();
    return {amem_rd8(r + RastPort::FgPen), amem_rd8(r + RastPort::DrawMode), amem_rd16(r + RastPort::cp_x),
            amem_rd16(r + RastPort::cp_y)};
}

void restore_pen(const pen_state& s)
{
    const uint32_t r = rp();
    gfx_SetAPen(r, s.fg);
    gfx_SetDrMd(r, s.mode);
    gfx_Move(r, int16_t(s.x), int16_t(s.y));
}

}  // namespace

void text_init()
{
    const uint32_t r = alloc_public(RastPort::size);
    if (r == 0) ahost_fatal("Out of memory for the text's RastPort.");
    var_set(V_text_rastport, r);
    gfx_InitRastPort(r);
    amem_wr32(r + RastPort::BitMap, var_addr(V_bitmap_a));
    // Whatever font the game names, the built-in one comes back.
    const uint32_t font = gfx_OpenFont(0);
    var_set(V_text_font, font);
    gfx_SetFont(r, font);
    gfx_SetAPen(r, 1);
    gfx_SetDrMd(r, JAM1);
}

void text_shutdown()
{
    gfx_CloseFont(var_get(V_text_font));
    free_mem(rp());
    // rp() reads this variable, so it is cleared only after the memory is freed.
    var_set(V_text_rastport, 0);
}

void text_print(const char* text) { gfx_Text(rp(), text, int(std::strlen(text))); }
void text_move(int16_t x, int16_t y) { gfx_Move(rp(), x, y); }
void text_set_pen(uint8_t pen) { gfx_SetAPen(rp(), pen); }

// The foreground pen is put back, while the draw mode stays JAM1 and the position ends at x0, y0.
void draw_box_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    const uint32_t r = rp();
    const uint8_t fg = amem_rd8(r + RastPort::FgPen);
    gfx_SetAPen(r, 1);
    gfx_SetDrMd(r, JAM1);
    gfx_Move(r, x0, y0);
    gfx_Draw(r, x1, y0);
    gfx_Draw(r, x1, y1);
    gfx_Draw(r, x0, y1);
    gfx_Draw(r, x0, y0);
    gfx_SetAPen(r, fg);
}

void erase_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    const pen_state s = save_pen();
    gfx_SetAPen(rp(), 0);
    gfx_SetDrMd(rp(), JAM1);
    gfx_RectFill(rp(), x0, y0, x1, y1);
    restore_pen(s);
}

// Complementing makes a second call at the same position remove the cursor. At position 100, 50 it
// covers columns 100 to 108 and rows 42 to 51, both ends included.
void text_cursor()
{
    const pen_state s = save_pen();
    const int16_t x = int16_t(s.x), y = int16_t(s.y);
    gfx_SetAPen(rp(), 31);
    gfx_SetDrMd(rp(), COMPLEMENT);
    gfx_RectFill(rp(), x, int16_t(y - 8), int16_t(x + 8), int16_t(y + 1));
    restore_pen(s);
}
