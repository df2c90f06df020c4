/*
 * Logs text and glyph draws in call order to one shared list, never emptied here.
 */
#include "draw_record.h"

#include "gfx_draw.h"

std::vector<draw_call> draw_calls;

void gfx_draw_text(const char* str, int16_t x, int16_t y) { draw_calls.push_back({draw_call::text, str, x, y, 0}); }

void draw_glyph(int16_t x, int16_t y, int n) { draw_calls.push_back({draw_call::glyph, "", x, y, n}); }
