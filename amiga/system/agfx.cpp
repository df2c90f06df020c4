/*
 * Sets up and edits the display structures in 68000 memory: bitmaps, ports, colour maps and user
 * copper lists, and copies or clears plane data. The structures refer to each other by 68000
 * address, with 0 as null. Colour calls go from the viewport through its ColorMap to the table.
 * Copper lists are built by gfx_CWait or gfx_CMove followed by gfx_CBump, and the block behind
 * them grows as needed. Sizes for freeing are worked out from the stored Count and MaxCount, so
 * those fields must keep describing the allocation.
 */
#include "agfx.h"

#include "ahost.h"
#include "amem.h"
#include "arast.h"

#include <algorithm>

// clang-format off
const uint16_t default_colors[32] = {
    0x000, 0xF00, 0x0F0, 0xFF0, 0x00F, 0xF0F, 0x0FF, 0xFFF, 0x620, 0xE50, 0x9F1, 0xEB0, 0x55F, 0x92F, 0x0F8, 0xCCC,
    0x000, 0xD22, 0x000, 0xFCA, 0x444, 0x555, 0x666, 0x777, 0x888, 0x999, 0xAAA, 0xBBB, 0xCCC, 0xDDD, 0xEEE, 0xFFF,
};
// clang-format on

namespace {

constexpr uint32_t PUBLIC_CLEAR = MEMF_PUBLIC | MEMF_CLEAR;
constexpr uint32_t MAX_INSTRUCTIONS = 0xFFFF;

// Header plus room for max_count instructions. Allocating, copying and freeing all use this, so
// the sizes agree.
uint32_t block_bytes(uint32_t max_count) { return CopBlock::ins_size * max_count + CopBlock::Ins; }

uint32_t block_alloc(uint32_t max_count)
{
    const uint32_t at = exec_AllocMem(block_bytes(max_count), PUBLIC_CLEAR);
    if (at == 0) ahost_fatal("Out of memory for a copper list.");
    return at;
}

// The list is one growing block, so both pointers must move together when it is replaced.
void ucl_set_block(uint32_t ucl, uint32_t block)
{
    amem_wr32(ucl + UCopList::FirstCopList, block);
    amem_wr32(ucl + UCopList::CopList, block);
}

// Writes at index Count; only gfx_CBump commits it.
void ucl_put(uint32_t ucl, uint16_t op, uint16_t a, uint16_t b)
{
    uint32_t block = amem_rd32(ucl + UCopList::FirstCopList);
    if (block == 0) {
        block = block_alloc(64);
        amem_wr16(block + CopBlock::Count, 0);
        amem_wr16(block + CopBlock::MaxCount, 64);
        ucl_set_block(ucl, block);
    } else {
        const uint32_t count = amem_rd16(block + CopBlock::Count);
        const uint32_t max = amem_rd16(block + CopBlock::MaxCount);
        // The block is full when Count equals MaxCount, and must grow before the write below.
        if (count + 1 > max) {
            // Count and MaxCount are words: past 65535 instructions the
            // capacity would wrap and the list lose what it holds.
            if (count + 1 > MAX_INSTRUCTIONS) ahost_fatal("Out of memory for a copper list.");
            // Capacity doubles from 64 up to 32768; the next doubling, 65536, is cut to 65535 so
            // that it fits the MaxCount word.
            uint32_t cap = max == 0 ? 64 : max * 2;
            while (cap < count + 1) cap *= 2;
            cap = std::min(cap, MAX_INSTRUCTIONS);
            const uint32_t grown = block_alloc(cap);
            // The copy includes the block header, so Count carries over and only MaxCount needs to
            // be rewritten.
            for (uint32_t i = 0; i < block_bytes(max); i++) amem_wr8(grown + i, amem_rd8(block + i));
            // Freed with the old capacity, the one it was allocated with.
            exec_FreeMem(block, block_bytes(max));
            block = grown;
            amem_wr16(block + CopBlock::MaxCount, uint16_t(cap));
            ucl_set_block(ucl, block);
        }
    }
    const uint32_t at = block + CopBlock::Ins + CopBlock::ins_size * amem_rd16(block + CopBlock::Count);
    amem_wr16(at, op);
    amem_wr16(at + 2, a);
    amem_wr16(at + 4, b);
}

}  // namespace

void gfx_InitView(uint32_t view) { amem_set(view, 0, View::size); }
void gfx_InitVPort(uint32_t viewport) { amem_set(viewport, 0, ViewPort::size); }

void gfx_InitBitMap(uint32_t bitmap, int depth, int width, int height)
{
    // Rows are padded to whole 16-bit words: a width of 320 gives 40 bytes and 321 gives 42. The
    // plane addresses are not touched, so the caller has to fill them in.
    amem_wr16(bitmap + BitMap::BytesPerRow, uint16_t(((width + 15) >> 4) * 2));
    amem_wr16(bitmap + BitMap::Rows, uint16_t(height));
    amem_wr8(bitmap + BitMap::Flags, 0);
    amem_wr8(bitmap + BitMap::Depth, uint8_t(depth));
    amem_wr16(bitmap + BitMap::pad, 0);
}

void gfx_InitRastPort(uint32_t rp)
{
    // This leaves the BitMap pointer 0, and drawing calls do nothing until the caller sets it.
    amem_set(rp, 0, RastPort::size);
    amem_wr8(rp + RastPort::Mask, 0xFF);
    amem_wr8(rp + RastPort::FgPen, 0xFF);
    amem_wr8(rp + RastPort::AOlPen, 0xFF);
    amem_wr8(rp + RastPort::DrawMode, JAM2);
    amem_wr16(rp + RastPort::LinePtrn, 0xFFFF);
    gfx_SetFont(rp, gfx_OpenFont(0));
}

uint32_t gfx_GetColorMap(int count)
{
    const uint32_t cm = exec_AllocMem(ColorMap::size, PUBLIC_CLEAR);
    // The table is tried only if the header was allocated, so one test covers both failures.
    const uint32_t table = cm == 0 ? 0 : exec_AllocMem(uint32_t(count) * 2, PUBLIC_CLEAR);
    if (table == 0) ahost_fatal("Out of memory for a colour map.");
    amem_wr16(cm + ColorMap::Count, uint16_t(count));
    amem_wr32(cm + ColorMap::ColorTable, table);
    // Maps with more than 32 entries repeat the default palette.
    for (int n = 0; n < count; n++) amem_wr16(table + 2 * uint32_t(n), default_colors[n % 32]);
    return cm;
}

void gfx_FreeColorMap(uint32_t cm)
{
    if (cm == 0) return;
    // The table must go first, because its address and size are read from the header that is freed
    // next.
    exec_FreeMem(amem_rd32(cm + ColorMap::ColorTable), amem_rd16(cm + ColorMap::Count) * 2u);
    exec_FreeMem(cm, ColorMap::size);
}

void gfx_LoadRGB4(uint32_t viewport, uint32_t colours, int count)
{
    const uint32_t cm = amem_rd32(viewport + ViewPort::ColorMap);
    if (cm == 0) return;
    // Colours beyond the size of the map are ignored.
    const int n = std::min<int>(count, amem_rd16(cm + ColorMap::Count));
    const uint32_t table = amem_rd32(cm + ColorMap::ColorTable);
    for (int i = 0; i < n; i++) amem_wr16(table + 2 * uint32_t(i), amem_rd16(colours + 2 * uint32_t(i)) & 0x0FFF);
}

void gfx_SetRGB4(uint32_t viewport, int n, int r, int g, int b)
{
    const uint32_t cm = amem_rd32(viewport + ViewPort::ColorMap);
    if (cm == 0 || n < 0 || n >= amem_rd16(cm + ColorMap::Count)) return;
    // Four bits for each gun: r 15, g 8, b 0 gives 3840 + 128 = 0xF80. Higher bits of the
    // arguments are dropped.
    amem_wr16(amem_rd32(cm + ColorMap::ColorTable) + 2 * uint32_t(n),
              uint16_t((r & 15) * 256 + (g & 15) * 16 + (b & 15)));
}

int32_t gfx_GetRGB4(uint32_t cm, int n)
{
    // -1 cannot be mistaken for a colour, since table entries are unsigned words.
    if (cm == 0 || n < 0 || n >= amem_rd16(cm + ColorMap::Count)) return -1;
    return amem_rd16(amem_rd32(cm + ColorMap::ColorTable) + 2 * uint32_t(n));
}

void gfx_CWait(uint32_t ucl, int16_t line, int16_t horizontal)
{
    ucl_put(ucl, COP_WAIT, uint16_t(line), uint16_t(horizontal));
}

// The mask keeps the even register offset, so the full address 0xDFF180 and the offset 0x180 give
// the same instruction.
void gfx_CMove(uint32_t ucl, uint32_t reg, uint16_t value) { ucl_put(ucl, COP_MOVE, uint16_t(reg & 0x1FE), value); }

// Moves on to the next instruction slot. Without it the next gfx_CWait or gfx_CMove overwrites the
// one just written.
void gfx_CBump(uint32_t ucl)
{
    const uint32_t block = amem_rd32(ucl + UCopList::FirstCopList);
    if (block == 0) return;
    amem_wr16(block + CopBlock::Count, uint16_t(amem_rd16(block + CopBlock::Count) + 1));
}

void gfx_FreeVPortCopLists(uint32_t viewport)
{
    uint32_t ucl = amem_rd32(viewport + ViewPort::UCopIns);
    // A list that leads back into itself would never end; no chain of
    // distinct 12-byte lists is longer than memory can hold.
    for (uint32_t guard = 0; ucl != 0 && guard < AMEM_SIZE / UCopList::size; guard++) {
        // Both fields are read before the list is freed, as its memory must not be used
        // afterwards.
        const uint32_t next = amem_rd32(ucl + UCopList::Next);
        const uint32_t block = amem_rd32(ucl + UCopList::FirstCopList);
        if (block != 0) exec_FreeMem(block, block_bytes(amem_rd16(block + CopBlock::MaxCount)));
        exec_FreeMem(ucl, UCopList::size);
        ucl = next;
    }
    // With the pointer cleared, a second call finds nothing to free.
    amem_wr32(viewport + ViewPort::UCopIns, 0);
}

void gfx_FreeCprList(uint32_t) {}
void gfx_MakeVPort(uint32_t, uint32_t) {}

void gfx_BltClear(uint32_t address, uint32_t size, uint32_t flags)
{
    // Flag bit 1 means that size holds rows in the high word and bytes per row in the low word:
    // 0x00C80028 clears 200 * 40 = 8000 bytes.
    const uint32_t n = (flags & 2) ? (size >> 16) * (size & 0xFFFF) : size;
    amem_set(address, 0, n);
}

// Combines a source rectangle with the destination, plane by plane. Nothing is clipped to the
// bitmaps, so the caller must keep the rectangle inside both.
void gfx_BltBitMap(uint32_t src, int16_t sx, int16_t sy, uint32_t dst, int16_t dx, int16_t dy, int16_t width,
                   int16_t height, uint8_t minterm, uint8_t plane_mask)
{
    // Only planes present in both bitmaps are processed, and at most eight because plane_mask has
    // eight bits.
    const int depth = std::min({int(amem_rd8(src + BitMap::Depth)), int(amem_rd8(dst + BitMap::Depth)), 8});
    const uint32_t sbpr = amem_rd16(src + BitMap::BytesPerRow), dbpr = amem_rd16(dst + BitMap::BytesPerRow);
    // Only the upper four minterm bits are used below, and 0xC0 and 0xCC agree there: both are a
    // plain copy. With all edges on byte boundaries, whole bytes can then be moved.
    const bool bytewise = (minterm == 0xC0 || minterm == 0xCC) && dx % 8 == 0 && width % 8 == 0 && sx % 8 == 0;
    for (int p = 0; p < depth; p++) {
        if (!(plane_mask & (1 << p))) continue;
        const uint32_t splane = amem_rd32(src + BitMap::Planes + 4 * uint32_t(p));
        const uint32_t dplane = amem_rd32(dst + BitMap::Planes + 4 * uint32_t(p));
        for (int row = 0; row < height; row++) {
            const uint32_t srow = splane + uint32_t((sy + row) * int32_t(sbpr));
            const uint32_t drow = dplane + uint32_t((dy + row) * int32_t(dbpr));
            if (bytewise) {
                for (int i = 0; i < width / 8; i++)
                    amem_wr8(drow + uint32_t(dx / 8 + i), amem_rd8(srow + uint32_t(sx / 8 + i)));
                continue;
            }
            for (int i = 0; i < width; i++) {
                const int32_t bs = sx + i, bd = dx + i;
                const uint32_t sa = srow + uint32_t(bs >> 3), da = drow + uint32_t(bd >> 3);
                const int b = (amem_rd8(sa) >> (7 - (bs & 7))) & 1;
                const uint8_t dbyte = amem_rd8(da);
                const uint8_t bit = uint8_t(0x80 >> (bd & 7));
                const int c = (dbyte & bit) ? 1 : 0;
                // Source bit b and destination bit c select one of minterm bits 4 to 7. With 0xC0,
                // b = 1 picks bit 6 or 7 and sets the pixel, while b = 0 picks bit 4 or 5 and
                // clears it.
                const bool on = (minterm >> (4 + 2 * b + c)) & 1;
                amem_wr8(da, on ? uint8_t(dbyte | bit) : uint8_t(dbyte & ~bit));
            }
        }
    }
}
