#pragma once

#include "display_layout.h"

#include <cstdint>

// The graphics library routines that the game calls on the display
// structures of display_layout.h, and the RastPort it draws through: laid
// out as the game lays it out in 68000 memory, read and written only
// through the checked accessors of amem.h, at the AmigaOS offsets.

namespace RastPort {
inline constexpr uint32_t BitMap = 4, Mask = 24, FgPen = 25, BgPen = 26, AOlPen = 27, DrawMode = 28;
inline constexpr uint32_t LinePtrn = 34, cp_x = 36, cp_y = 38, Font = 52, TxHeight = 58, TxWidth = 60;
inline constexpr uint32_t TxBaseline = 62, TxSpacing = 64, size = 100;
}
inline constexpr uint8_t JAM1 = 0, JAM2 = 1, COMPLEMENT = 2, INVERSVID = 4;

extern const uint16_t default_colors[32];

void gfx_InitView(uint32_t view);
void gfx_InitVPort(uint32_t viewport);
void gfx_InitBitMap(uint32_t bitmap, int depth, int width, int height);
void gfx_InitRastPort(uint32_t rastport);

uint32_t gfx_GetColorMap(int count);
void gfx_FreeColorMap(uint32_t colormap);
void gfx_LoadRGB4(uint32_t viewport, uint32_t colours, int count);
void gfx_SetRGB4(uint32_t viewport, int n, int r, int g, int b);
int32_t gfx_GetRGB4(uint32_t colormap, int n);

void gfx_CWait(uint32_t ucoplist, int16_t line, int16_t horizontal);
void gfx_CMove(uint32_t ucoplist, uint32_t reg, uint16_t value);
void gfx_CBump(uint32_t ucoplist);
void gfx_FreeVPortCopLists(uint32_t viewport);
void gfx_FreeCprList(uint32_t list);
void gfx_MakeVPort(uint32_t view, uint32_t viewport);
// Views onto the display (copper.cpp): the merge into the display's
// snapshot, loading a view, the sprite DMA switch and the wait for the
// vertical blank.
void gfx_MrgCop(uint32_t view);
void gfx_LoadView(uint32_t view);
uint32_t gfx_ActiView();
void gfx_dmacon(uint16_t dmacon);
void gfx_WaitTOF();
// Registers display_vbl at priority 127 and compose_kept as the frame source.
void gfx_display_init();

void gfx_BltClear(uint32_t address, uint32_t size, uint32_t flags);
void gfx_BltBitMap(uint32_t src, int16_t sx, int16_t sy, uint32_t dst, int16_t dx, int16_t dy, int16_t width,
                   int16_t height, uint8_t minterm, uint8_t plane_mask);
