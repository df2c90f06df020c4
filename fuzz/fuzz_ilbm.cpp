// ILBM pictures, the ".SB" panels among them (fuzz_sb feeds those to their
// own panel decoder too): the fuzz bytes are a picture file, loaded through
// the file loader, decoded into the game's first view and freed, as the game
// shows its pictures.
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
    fuzz_amiga_picture(data, size, [](uint32_t picture) { ilbm_to_view(picture, var_addr(V_view_a)); });
    return 0;
}
