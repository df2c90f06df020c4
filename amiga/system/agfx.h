#pragma once

#include <cstdint>

// The graphics library's display structures as the game lays them out in
// 68000 memory, and the library routines that the game calls on them. The
// structures are read and written only through the checked accessors of
// amem.h; the offsets are the AmigaOS ones.

namespace View {
inline constexpr uint32_t ViewPort = 0, size = 18;
}
namespace ViewPort {
inline constexpr uint32_t Next = 0, ColorMap = 4, UCopIns = 20, DWidth = 24, DHeight = 26;
inline constexpr uint32_t DxOffset = 28, DyOffset = 30, Modes = 32, RasInfo = 36, size = 40;
}
namespace RasInfo {
inline constexpr uint32_t Next = 0, BitMap = 4, RxOffset = 8, RyOffset = 10, size = 12;
}
namespace BitMap {
inline constexpr uint32_t BytesPerRow = 0, Rows = 2, Flags = 4, Depth = 5, pad = 6, Planes = 8;
inline constexpr uint32_t size = 40;
}
namespace RastPort {
inline constexpr uint32_t BitMap = 4, Mask = 24, FgPen = 25, BgPen = 26, AOlPen = 27, DrawMode = 28;
inline constexpr uint32_t LinePtrn = 34, cp_x = 36, cp_y = 38, Font = 52, TxHeight = 58, TxWidth = 60;
inline constexpr uint32_t TxBaseline = 62, TxSpacing = 64, size = 100;
}
namespace ColorMap {
inline constexpr uint32_t Flags = 0, Type = 1, Count = 2, ColorTable = 4, size = 8;
}
namespace UCopList {
inline constexpr uint32_t Next = 0, FirstCopList = 4, CopList = 8, size = 12;
}
// The instruction block behind a UCopList: Count, MaxCount, then 6-byte
// instructions (opcode, first operand, second operand).
namespace CopBlock {
inline constexpr uint32_t Count = 0, MaxCount = 2, Ins = 4, ins_size = 6;
}

inline constexpr uint16_t HIRES = 0x8000, VP_HIDE = 0x2000;
inline constexpr uint16_t COP_WAIT = 0, COP_MOVE = 1;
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
