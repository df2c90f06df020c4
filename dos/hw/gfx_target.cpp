// The current drawing target: selecting a descriptor, clipping, the
// one-level save of the target state, and what every build does alike with
// a buffer's descriptor.

#include "gfx_common.h"
#include "buf.h"

// Copies the descriptor's words into the state, so a later write to the descriptor alone leaves
// the state as it was until the next select.
void gfx_select_target(farptr desc)
{
    img_set(P_current_target, desc);
    for (int i = 0; i < GW_COUNT; ++i)
        img_set(P_target_state, i, seg_rd16(far_seg(desc), uint16_t(far_off(desc) + 2 * i)));
}

void gfx_set_clip(farptr desc, int16_t x0, int16_t x1, int16_t y0, int16_t y1)
{
    const int16_t clip[4] = {x0, x1, y0, y1};
    const uint16_t seg = far_seg(desc), off = far_off(desc);
    for (int i = 0; i < 4; ++i)
        seg_wr16(seg, uint16_t(off + 2 * (GW_CLIP_X0 + i)), uint16_t(clip[i]));
    // The match goes by the segment of plane 0, not by P_current_target. The state holds its own
    // copy of the clip, so without this second write it would keep the old bounds.
    if (seg_rd16(seg, uint16_t(off + 2 * GW_PLANE0)) == img_get(P_target_state, GW_PLANE0))
        for (int i = 0; i < 4; ++i)
            img_set(P_target_state, GW_CLIP_X0 + i, uint16_t(clip[i]));
}

// The state and the screen descriptor that follows it in the image.
static constexpr int SAVED_BYTES = 48;
static_assert(img_addr(P_screen_descriptor) == img_addr(P_target_state) + 2 * GW_COUNT,
              "the screen descriptor follows the target state");

void gfx_target_save()
{
    for (int i = 0; i < SAVED_BYTES; ++i)
        img_set(P_target_save_area, i, mem_rd8(img_addr(P_target_state) + i));
}

// Changes made to the screen descriptor within the saved bytes since the save are undone too, not
// just those to the state.
void gfx_target_restore()
{
    for (int i = 0; i < SAVED_BYTES; ++i)
        mem_wr8(img_addr(P_target_state) + i, img_get(P_target_save_area, i));
}

farptr gfx_buffer_picture(farptr desc)
{
    const uint16_t seg = far_seg(desc), off = far_off(desc);
    return far_make(seg_rd16(seg, uint16_t(off + 2 * GW_PLANE0)), seg_rd16(seg, uint16_t(off + 2 * GW_HEADER)));
}

void gfx_free_buffer(farptr desc)
{
    const uint16_t seg = far_seg(desc), off = far_off(desc);
    const uint16_t plane0 = seg_rd16(seg, uint16_t(off + 2 * GW_PLANE0));
    const uint16_t header = seg_rd16(seg, uint16_t(off + 2 * GW_HEADER));
    const uint16_t rows = seg_rd16(plane0, uint16_t(header + PIC_H));
    // The top drops by the freed buffer's size, 424 for 200 rows (24 + 2 * 200). The row count
    // lies in plane 0's segment, so it has to be read before buf_free.
    img_set(P_buffer_pool_top, uint16_t(img_get(P_buffer_pool_top) - 24 - 2 * rows));
    buf_free(plane0);
}
