// The object queue of the road picture, drawn far to near with shapes by
// size class, and the cliff beside the road that the queue draws at its
// depth.

#include "road.h"
#include "shape.h"
#include "var.h"

#include <algorithm>

namespace {

// Collects the objects standing on the road as parallel arrays of position, kind and scale, then
// draws them from the last queued to the first. The road walk queues from near to far, so drawing
// backwards lets nearer objects cover farther ones. An object's stored scale picks a size class,
// which is a byte offset into its shape and mask tables. The bottom of V_clip_rect is changed for
// each object and put back at the end. The cliff is drawn once per pass, when the scales pass
// V_cliff_scale or after the last object.
enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

// As a fraction of 65536 this is about 0.83. car_class multiplies by it before letting a car grow
// a class and divides by it before letting it shrink.
constexpr uint16_t GROW_FACTOR = 54268;

// Values up to 50 count as no shape, which covers the 0 stored for a missing tag.
bool shape_drawable(uint32_t shape) { return shape > 50; }

int16_t hot_x(uint32_t shape) { return int16_t(amem_rd16(shape + Shape::Extra)); }
int16_t hot_y(uint32_t shape) { return int16_t(amem_rd16(shape + Shape::Extra + 2)); }

// The product is formed in 64 bits because a 32-bit value times a 16-bit scale can overflow 32.
// With s as a fraction of 65536, mul_hi(90, 32768) is 45.
int16_t mul_hi(int32_t v, uint16_t s) { return int16_t((int64_t(v) * s) >> 16); }

// Entry `offset` (a byte offset) of the 5-shape set a per-kind table points
// at; a kind without a set has no shape.
uint32_t set_entry(uint32_t set, int offset)
{
    return set == 0 ? 0 : amem_rd32(set + uint32_t(offset));
}

uint32_t long_at(uint32_t table, int offset) { return amem_rd32(table + uint32_t(offset)); }

// Gives 0, 4, 8, 12 or 16, the byte offset of one of five longs. For m = 20000, 100000 >> 13 is
// 12, the fourth entry. m must not exceed 32767, or the offset could run past the fifth.
int five_class(uint32_t m) { return int((5 * m) >> 13) & 28; }

// The car's size class, moved only when the scale has gone past the class
// border by a margin, so a scale hovering at a border does not flicker.
int car_class(int16_t kind, uint16_t g, uint32_t m)
{
    const int slot = kind - KIND_ONCOMING;
    const int last = var_get(V_car_size_class, slot);
    int t = five_class(m);
    if (t == last) return t;
    if (t > last) {
        // Growing is judged on a reduced scale. With g = 10000 and last = 4, the plain class is 8,
        // but 8280 + 4096 = 12376 gives 4 again, so the car keeps its size for now.
        m = std::min<uint32_t>(((uint32_t(g) * GROW_FACTOR) >> 16) + 4096, 32767);
    } else {
        // Shrinking is judged on an enlarged scale. With g = 8000 and last = 8, the plain class is
        // 4, but 9661 + 4096 = 13757 still gives 8. The low word takes part in the division as its
        // lower half.
        const uint32_t low = (40 * m) & 0xFFFF;
        const uint32_t n = (uint32_t(g) << 16) + low;
        // The game's word division leaves the dividend when the quotient
        // does not fit a word.
        m = n > 0xD3FBFFFF ? std::min<uint32_t>((low + 4096) & 0xFFFF, 32767)
                           : std::min<uint32_t>(n / GROW_FACTOR + 4096, 32767);
    }
    t = five_class(m);
    var_set(V_car_size_class, slot, int16_t(t));
    return t;
}

void draw_car(int16_t kind, int16_t x, int16_t y, uint16_t g, uint32_t m, bool mirror)
{
    // Cars are clipped at the cliff's bottom limit instead of their own queue row. Nothing is
    // restored here, because draw_object_queue sets the clip again before the next object.
    var_set(V_clip_rect, CLIP_BOTTOM, var_get(V_cliff_bottom));
    const int t = car_class(kind, g, m);
    const int slot = kind - KIND_ONCOMING;
    const uint32_t shapes = mirror ? var_get(V_car_shape_sets_mirror, slot) : var_get(V_car_shape_sets, slot);
    const uint32_t masks = mirror ? var_get(V_car_mask_sets_mirror, slot) : var_get(V_car_mask_sets, slot);
    road_draw_shape_hot(set_entry(shapes, t), set_entry(masks, t), x, y);
    if (kind != KIND_POLICE) return;
    // Bit 1 of the counter is on for two draws and off for two. The wrap from 255 to 0 falls
    // between an on pair and an off pair, so the rhythm holds.
    const uint8_t blink = uint8_t(var_get(V_police_blink) + 1);
    var_set(V_police_blink, blink);
    const uint32_t lights = mirror ? var_addr(V_police_light_shapes_mirror) : var_addr(V_police_light_shapes);
    if (blink & 2) road_xor_shape_hot(long_at(lights, t), x, y);
    if (var_get(V_siren_state) == 15) road_xor_shape_hot(long_at(var_addr(V_police_brake_shapes), t), x, y);
}

void draw_sign(int16_t kind, int16_t x, int16_t y, uint16_t g, int o, int t, bool mirror)
{
    // Lifts the sign by 90 units at its own scale, 45 rows for g = 32768.
    y = int16_t(y - mul_hi(90, g));
    if (mirror) {
        // The mirror uses two sizes: o / 4 runs from 0 to 3 and is capped at 1, matching the two
        // back shapes loaded.
        const int k = std::min(o / 4, 1);
        road_draw_shape_hot(var_get(V_sign_post_shapes, k), var_get(V_sign_post_masks, k), x, y);
        road_draw_shape_hot(var_get(V_sign_back_shapes, k), var_get(V_sign_back_masks, k), x, y);
        return;
    }
    // The post goes first so that the face covers it. A kind without a face set keeps its bare
    // post.
    road_draw_shape_hot(long_at(var_addr(V_sign_post_shapes), t), long_at(var_addr(V_sign_post_masks), t), x, y);
    const int slot = kind - KIND_SIGN_FIRST;
    const uint32_t faces = var_get(V_sign_face_sets, slot);
    if (faces == 0) return;
    road_draw_shape_hot(set_entry(faces, t), set_entry(var_get(V_sign_face_mask_sets, slot), t), x, y);
}

void draw_entry(int i, bool mirror)
{
    const int16_t x = var_get(V_queue_x, i), y = var_get(V_queue_y, i), kind = var_get(V_queue_kind, i);
    const uint16_t g = var_get(V_queue_scale, i);
    const uint32_t m = std::min<uint32_t>(uint32_t(g) + 4096, 32767);
    // o is the four-step counterpart of t: for m = 20000, 9 & 12 is 8, the third entry. The cap on
    // m keeps o at 12 or less and t at 16 or less.
    const int o = int(m >> 11) & 12, t = five_class(m);
    if (kind >= KIND_SIGN_FIRST && kind <= KIND_SIGN_LAST) {
        draw_sign(kind, x, y, g, o, t, mirror);
    } else if (kind >= KIND_ONCOMING && kind <= KIND_POLICE) {
        draw_car(kind, x, y, g, m, mirror);
    } else if (kind >= KIND_PATCH && kind <= KIND_PATCH + 3) {
        const int slot = kind - KIND_PATCH;
        road_draw_shape_hot(set_entry(var_get(V_patch_sets, slot), t), set_entry(var_get(V_patch_mask_sets, slot), t),
                            x, y);
    } else if (kind == KIND_SCENERY_A) {
        road_draw_shape_hot(long_at(var_addr(V_scenery_a_shapes), o), long_at(var_addr(V_scenery_a_masks), o),
                            int16_t(x + 6), y);
    } else if (kind == KIND_SCENERY_B) {
        road_draw_shape_hot(long_at(var_addr(V_scenery_b_shapes), o), long_at(var_addr(V_scenery_b_masks), o), x, y);
    } else if (kind == KIND_SCENERY_C) {
        road_draw_shape_hot(long_at(var_addr(V_scenery_c_shapes), o), long_at(var_addr(V_scenery_c_masks), o),
                            int16_t(x + 6), y);
    } else if (kind == KIND_POST) {
        road_draw_shape_hot(long_at(var_addr(V_post_shapes), o), long_at(var_addr(V_post_masks), o), x,
                            int16_t(y - mul_hi(35, g)));
    }
}

}  // namespace

void road_draw_shape_hot(uint32_t shape, uint32_t mask, int16_t x, int16_t y)
{
    // Tested before the hot spot is read, since that read needs a real shape header.
    if (!shape_drawable(shape)) return;
    blit_shape(shape, mask, int16_t(x - hot_x(shape)), int16_t(y - hot_y(shape)));
}

void road_xor_shape_hot(uint32_t shape, int16_t x, int16_t y)
{
    if (!shape_drawable(shape)) return;
    blit_shape_xor(shape, int16_t(x - hot_x(shape)), int16_t(y - hot_y(shape)));
}

// The scale is taken from V_row_scale at the moment of the call, so callers set that variable
// first. When the queue is full, further objects are dropped, which in a near-to-far walk are the
// farthest.
void queue_object(int16_t x, int16_t y, int16_t kind)
{
    const int16_t n = var_get(V_queue_count);
    if (n < 0 || n >= QUEUE_CAPACITY) return;
    var_set(V_queue_x, n, x);
    // The horizon is the highest row drawn so far, so an object behind a crest is held to the
    // crest line. The same y later becomes its clip bottom, which hides the part below.
    var_set(V_queue_y, n, std::min(y, var_get(V_horizon)));
    var_set(V_queue_kind, n, kind);
    var_set(V_queue_scale, n, var_get(V_row_scale));
    var_set(V_queue_count, int16_t(n + 1));
}

void draw_object_queue()
{
    const int16_t bottom = var_get(V_clip_rect, CLIP_BOTTOM);
    const bool mirror = var_get(V_mirror_view) != 0;
    // A count the queue itself cannot have made is taken as full.
    const int16_t count = var_get(V_queue_count);
    const int n = count < 0 || count > QUEUE_CAPACITY ? QUEUE_CAPACITY : count;
    bool cliff_drawn = false;
    for (int i = n - 1; i >= 0; --i) {
        var_set(V_clip_rect, CLIP_BOTTOM, var_get(V_queue_y, i));
        // A larger scale means nearer. The first object nearer than the cliff triggers it, so the
        // cliff covers what lies behind it and is covered by the rest.
        if (!cliff_drawn && var_get(V_queue_scale, i) > var_get(V_cliff_scale)) {
            draw_horizon_cliff();
            var_set(V_cliff_scale, 0xFFFF);
            cliff_drawn = true;
        }
        draw_entry(i, mirror);
    }
    // Reached with the cliff undrawn when the queue is empty or no object is nearer than the
    // cliff.
    if (!cliff_drawn) draw_horizon_cliff();
    var_set(V_clip_rect, CLIP_BOTTOM, bottom);
    var_set(V_queue_count, 0);
}

void draw_horizon_cliff()
{
    const int16_t cx = var_get(V_cliff_x);
    // The blitted area starts on a 16-pixel word border and its width is an even number of bytes.
    // For cx = 100, 132 rounds down to 128, and a right clip of 320 leaves 24 bytes.
    const int16_t x0 = std::max<int16_t>(int16_t((cx + 32) & ~15), 0);
    const int16_t width = int16_t(((var_get(V_clip_rect, CLIP_RIGHT) - x0) >> 3) & ~1);
    if (width <= 0) return;
    const int16_t cy = std::min(var_get(V_cliff_y), var_get(V_cliff_bottom));
    // The limited value is written back, so V_cliff_y holds the bottom row in use after the call.
    var_set(V_cliff_y, cy);
    const int16_t top = var_get(V_clip_rect, CLIP_TOP);
    const int16_t h = int16_t(cy - top);
    if (h <= 0) return;
    for (int p = 0; p < 5; ++p) {
        const uint32_t plane = var_get(V_dest_planes, p);
        // Setting planes 1 and 2 and clearing the others makes one flat colour, number 2 + 4 = 6
        // with plane 0 as the lowest bit.
        if (p == 1 || p == 2)
            blit_fill_rect(plane, x0, top, width, h);
        else
            blit_clear_rect(plane, x0, top, width, h);
    }
    // The object that triggered the cliff is still to be drawn with its own clip bottom, hence the
    // save and restore.
    const int16_t bottom = var_get(V_clip_rect, CLIP_BOTTOM);
    var_set(V_clip_rect, CLIP_BOTTOM, cy);
    road_draw_shape_hot(var_get(V_cliff_shape), var_get(V_cliff_mask), cx, cy);
    var_set(V_clip_rect, CLIP_BOTTOM, bottom);
}

// clang-format off
const uint8_t scenery_wed[64] = {
    0xb4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6e, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd9, 0x00, 0x00,
    0x00, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x3c, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x8c, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xb4, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x8f, 0x00, 0x00, 0x00,
};
// clang-format on
// clang-format off
const uint8_t scenery_rck[64] = {
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
};
// clang-format on
// clang-format off
const uint8_t scenery_lin[64] = {
    0x81, 0x00, 0x11, 0x00, 0xa0, 0x21, 0x00, 0xc3, 0x00, 0x00, 0x12, 0x00, 0x80, 0xf2, 0x00, 0x00,
    0x00, 0x33, 0x00, 0x00, 0x73, 0x00, 0x12, 0x00, 0xf1, 0x00, 0x80, 0x00, 0x13, 0xc1, 0x00, 0xa1,
    0x00, 0xd0, 0x00, 0x43, 0x00, 0xe1, 0x80, 0x00, 0x00, 0x00, 0x41, 0x00, 0xa2, 0x00, 0x20, 0x00,
    0x83, 0x00, 0x22, 0x00, 0xc1, 0x00, 0x40, 0x00, 0x71, 0xb3, 0x00, 0x00, 0x33, 0x00, 0xf2, 0x00,
};
// clang-format on
