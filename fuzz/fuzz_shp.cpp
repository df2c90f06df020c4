// ".Shp" shape files: bytes 0-3 are the tag looked for and 4-7 a place
// (x, y, big-endian), the rest is the file, loaded into chip memory through
// the file loader. The shape found gets its mask in an arena and is drawn
// into the first view's planes in every way the game draws one: through
// its mask at a pixel and at a 16-pixel place, XORed both ways, and at its
// own place on the view.
#include "agfx.h"
#include "files.h"
#include "fuzz_amiga.h"
#include "shape.h"
#include "var.h"
#include "video.h"

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int16_t be16(const uint8_t* p) { return int16_t(p[0] << 8 | p[1]); }

void draw(uint32_t shape, int16_t x, int16_t y, uint32_t arena)
{
    const uint32_t mask = make_mask(arena, shape);
    set_clip_full();
    blit_set_dest(var_addr(V_bitmap_a) + BitMap::Planes);
    blit_shape(shape, mask, x, y);
    blit_shape_word(shape, mask, x, y);
    blit_shape_xor(shape, x, y);
    blit_shape_xor_word(shape, x, y);
    draw_shape_on_view(shape, var_addr(V_view_a));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open_display();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    fuzz_dir().write("disk/Fuzz", bytes(data + 8, data + size));
    uint32_t file = 0, arena = 0;
    fuzz_guard([&] {
        file = load_file_chip("Fuzz");
        const uint32_t shape = file != 0 ? find_shape(file, be32(data)) : 0;
        if (shape == 0) return;
        arena = arena_new(31000);
        draw(shape, be16(data + 4), be16(data + 6), arena);
    });
    // The blocks' guards stay whole.
    if (free_mem(arena) != 0 || free_mem(file) != 0) __builtin_trap();
    return 0;
}
