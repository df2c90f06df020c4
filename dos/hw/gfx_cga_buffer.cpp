// Off-screen buffers of the 2-bit builds: one block of buffer memory with
// a picture header and one plane; the descriptor and row table go into the
// pool in segment 0x1000.

#include "gfx_cga_internal.h"
#include "fatal.h"
#include "buf.h"

#include <algorithm>

// The pool ends just below the current target pointer.
static constexpr uint32_t POOL_END = 0x5732;
// Rows are addressed by 16-bit offsets in the block's segment, so no block
// needs more than that segment and the header: a larger request cannot
// wrap the paragraph count into a small block.
static constexpr uint32_t MAX_PARAS = 0x1001;

farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint8_t /*planes*/)
{
    const uint32_t size = uint32_t(width) * rows;
    const uint16_t s = buf_alloc(uint16_t(std::min(((size + 16) >> 4) + 1, MAX_PARAS)));

    const uint16_t desc = img_get(P_buffer_pool_top);
    // Checked before anything is written: past its end lie the target
    // pointer and state.
    const uint32_t top = uint32_t(desc) + 24 + 2 * uint32_t(rows);
    if (top > POOL_END)
        fatal("%s", {dos_img_text(img_addr(P_buffer_pool_full_text))});
    img_set(P_buffer_pool_top, uint16_t(top));

    // Header bytes 12-15 and the descriptor's other plane words and pad
    // are left as they are: nothing of this build reads them.
    const uint16_t header[6] = {width, rows, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        seg_wr16(s, uint16_t(2 * i), header[i]);
    // clang-format off
    const uint16_t words[][2] = {{GW_HEADER, 0},         {GW_PLANE0, s}, {GW_ROW_TABLE, uint16_t(desc + 24)},
                                 {GW_CLIP_X0, 0},        {GW_CLIP_X1, width},
                                 {GW_CLIP_Y0, 0},        {GW_CLIP_Y1, rows},
                                 {GW_PITCH, width}};
    // clang-format on
    for (const auto& w : words)
        seg_wr16(VK_LOAD_SEG, uint16_t(desc + 2 * w[0]), w[1]);
    for (uint16_t y = 0; y < rows; ++y)
        seg_wr16(VK_LOAD_SEG, uint16_t(desc + 24 + 2 * y), uint16_t(PIC_DATA + y * width));
    return far_make(VK_LOAD_SEG, desc);
}
