// The showroom's ".SB" panel pictures: the fuzz bytes are the file, loaded
// through the file loader and decoded into the first view's lower panel,
// with both views' panels in place as the showroom has them. The panel's
// planes and the picture's block must keep their guards.
#include "agfx.h"
#include "files.h"
#include "fuzz_amiga.h"
#include "showroom.h"
#include "var.h"

#include <initializer_list>

namespace {

bool panel_planes_whole()
{
    for (uint32_t bitmap : {var_addr(V_lower_bitmap_a), var_addr(V_lower_bitmap_b)})
        for (uint32_t p = 0; p < 2; p++)
            if (mem_block_bytes(amem_rd32(bitmap + BitMap::Planes + 4 * p)) == 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open_display();
    showroom_display_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_amiga_picture(data, size, [](uint32_t picture) { sb_parse_ilbm(picture, var_addr(V_view_a)); });
    if (!panel_planes_whole()) __builtin_trap();
    return 0;
}
