// The deferred-draw stacks of the two views: records of sprites pushed while
// a view's steps are walked, drawn in the reverse order once it is done.

#include "scene_road.h"

#include "scene_internal.h"

namespace {

frame_stack main_stack, mirror_stack;

void push_far(frame_stack& s, farptr p)
{
    fs_push_word(s, far_seg(p));
    fs_push_word(s, far_off(p));
}

// Takes n words off the top, the last pushed first; false when fewer are
// left.
bool pop(frame_stack& s, uint16_t* out, int n)
{
    if (s.count < n)
        return false;
    for (int k = 0; k < n; ++k)
        out[k] = s.words[size_t(--s.count)];
    return true;
}

}  // namespace

frame_stack& fs_main_stack() { return main_stack; }
frame_stack& fs_mirror_stack() { return mirror_stack; }

void fs_push_word(frame_stack& s, uint16_t w)
{
    if (s.count < 0 || s.count >= FRAME_STACK_WORDS)
        return;
    s.words[size_t(s.count++)] = w;
}

void fs_push_frame(frame_stack& s, int16_t x, int16_t y, int picture, int mask, uint16_t clip_bytes,
                   uint16_t clip_row)
{
    fs_push_word(s, uint16_t(y));
    fs_push_word(s, uint16_t(x));
    push_far(s, scene_sprite(picture));
    fs_push_word(s, uint16_t(y));
    fs_push_word(s, uint16_t(x));
    push_far(s, scene_sprite(mask));
    fs_push_word(s, clip_bytes);
    fs_push_word(s, clip_row);
}

void fs_push_picture(frame_stack& s, int16_t x, int16_t y, int picture)
{
    fs_push_word(s, uint16_t(y));
    fs_push_word(s, uint16_t(x));
    push_far(s, scene_sprite(picture));
    fs_push_word(s, FRAME_NO_MASK);
}

void fs_unwind(frame_stack& s, int row_add)
{
    const farptr road = scene_road_buffer();
    const int16_t x0 = int16_t(img_get(P_target_state, SCENE_TW_CLIP_X0));
    const int16_t y0 = int16_t(img_get(P_target_state, SCENE_TW_CLIP_Y0));
    uint16_t w[10];
    while (pop(s, w, 1) && w[0] != FRAME_BOTTOM) {
        if (w[0] == FRAME_NO_MASK) {
            // offset, segment, x, y
            if (!pop(s, w + 1, 4))
                break;
            blit_or_clip_hot(far_make(w[2], w[1]), int16_t(w[3]), int16_t(w[4]));
            continue;
        }
        // clip row, clip bytes, mask offset and segment, x, y, picture
        // offset and segment, x, y
        if (!pop(s, w + 1, 9))
            break;
        gfx_set_clip(road, x0, int16_t(w[1]), y0, int16_t(w[0] + row_add));
        blit_and_clip_hot(far_make(w[3], w[2]), int16_t(w[4]), int16_t(w[5]));
        blit_or_clip_hot(far_make(w[7], w[6]), int16_t(w[8]), int16_t(w[9]));
    }
    // A record cut short by a full stack ends the unwind.
    s.count = 0;
}
