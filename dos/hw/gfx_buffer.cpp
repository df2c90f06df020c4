// Off-screen buffers: one block of buffer memory holding a picture header
// and the planes, each plane in its own segment so that all share one row
// table; the descriptor and row table go into a pool in segment 0x1000.

#include "gfx_internal.h"
#include "fatal.h"
#include "buf.h"

#include <bit>

// The pool ends just below the current target pointer.
static constexpr uint32_t POOL_END = 0x5A5F;
[[noreturn]] static void pool_full()
{
    fatal("%s", {dos_img_text(img_addr(P_buffer_pool_full_text))});
}

farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint8_t planes)
{
    const int n = std::popcount(unsigned(planes & 15));
    const uint32_t size = uint32_t(width) * rows;
    // A plane's rows count from offset 16 of its own segment, so a larger
    // plane would wrap onto its own start.
    if (PIC_DATA + size > 0x10000)
        pool_full();
    const uint16_t pad = uint16_t((16 - size % 16) % 16);
    const uint16_t plane_bytes = uint16_t(size + pad);
    const uint16_t s = buf_alloc(uint16_t(((n * plane_bytes + 16) >> 4) + 1));

    const uint16_t desc = img_get(P_buffer_pool_top);
    // Checked before anything is written: past its end lie the target
    // pointer and state.
    const uint32_t top = uint32_t(desc) + 24 + 2 * uint32_t(rows);
    if (top > POOL_END)
        pool_full();
    img_set(P_buffer_pool_top, uint16_t(top));

    // Header: a picture of the buffer's size at (0, 0) listing its planes.
    for (uint16_t i = 0; i < PIC_DATA; ++i)
        mem[seg_lin(s, i)] = 0;
    seg_wr16(s, PIC_W, width);
    seg_wr16(s, PIC_H, rows);
    uint16_t seg[4] = {};
    int listed = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(planes & (1 << k)))
            continue;
        seg[k] = uint16_t(s + listed * (plane_bytes / 16));
        mem[seg_lin(s, uint16_t(PIC_PLANES + listed))] = uint8_t(1 << k);
        ++listed;
    }
    mem[seg_lin(s, PIC_PLANES + 3)] |= uint8_t(pad << 4);

    const uint16_t words[GW_COUNT] = {0, seg[0], seg[1], seg[2], seg[3], uint16_t(desc + 24), 0,
                                      width, 0, rows, width, pad};
    for (int i = 0; i < GW_COUNT; ++i)
        seg_wr16(VK_LOAD_SEG, uint16_t(desc + 2 * i), words[i]);
    for (uint16_t y = 0; y < rows; ++y)
        seg_wr16(VK_LOAD_SEG, uint16_t(desc + 24 + 2 * y), uint16_t(PIC_DATA + y * width));
    return far_make(VK_LOAD_SEG, desc);
}
