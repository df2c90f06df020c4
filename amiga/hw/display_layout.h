#pragma once

#include <cstdint>

// The structures a view is shown from, as the game lays them out in 68000
// memory: the view, its viewports with their raster info and bitmaps, their
// colour maps and user copper lists. The graphics library builds and merges
// them; the display reads the colour maps, the copper opcodes and the mode
// bits live. They are read and written only through the checked accessors
// of amem.h; the offsets are the AmigaOS ones.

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
