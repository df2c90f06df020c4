// ILBM pictures, the ".SB" panels among them: the fuzz bytes are a picture
// file, loaded through the file loader, decoded into the game's first view
// and freed, as the game shows its pictures.
#include "files.h"
#include "fuzz_amiga.h"
#include "var.h"
#include "video.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open_display();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/Fuzz", fuzz_bytes(data, size));
    uint32_t picture = 0;
    fuzz_guard([&] {
        picture = load_file("Fuzz");
        if (picture != 0) ilbm_to_view(picture, var_addr(V_view_a));
    });
    if (free_mem(picture) != 0) __builtin_trap();  // its guards stay whole
    return 0;
}
