#pragma once

#include <cstdint>

// Drawing through a RastPort into the planes of its BitMap: pens, draw
// modes, lines, filled rectangles, text in the built-in 8 x 8 font and
// scrolling. Everything is clipped to the bitmap; there are no layers.

void gfx_SetAPen(uint32_t rastport, uint8_t pen);
void gfx_SetBPen(uint32_t rastport, uint8_t pen);
void gfx_SetDrMd(uint32_t rastport, uint8_t mode);
void gfx_Move(uint32_t rastport, int16_t x, int16_t y);
void gfx_Draw(uint32_t rastport, int16_t x, int16_t y);
void gfx_RectFill(uint32_t rastport, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void gfx_Text(uint32_t rastport, const char* text, int length);
int gfx_TextLength(uint32_t rastport, const char* text, int length);
void gfx_ScrollRaster(uint32_t rastport, int16_t dx, int16_t dy, int16_t xmin, int16_t ymin, int16_t xmax,
                      int16_t ymax);

// The one font: a TextFont in 68000 memory made on the first open, whose
// glyphs stay on the host side.
namespace TextFont {
inline constexpr uint32_t YSize = 20, Style = 22, Flags = 23, XSize = 24, Baseline = 26, BoldSmear = 28;
inline constexpr uint32_t Accessors = 30, LoChar = 32, HiChar = 33, size = 52;
}
uint32_t gfx_OpenFont(uint32_t text_attr);
void gfx_CloseFont(uint32_t font);
void gfx_SetFont(uint32_t rastport, uint32_t font);
// Forgets the font's address (a new image).
void font8_reset();
uint8_t font8_row(int character, int row);
