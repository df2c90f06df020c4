// The Amiga showroom's ".SS" drive-away script: the fuzz bytes are the
// script of the third car of the synthetic game, which drives out of the
// showroom on the virtual clock after the game's start, with the panels in
// place. The drive-away must free every block it loaded.
#include "ahost.h"
#include "amain.h"
#include "amiga_flow.h"
#include "display.h"
#include "flow.h"
#include "fuzz_amiga.h"
#include "keybind.h"
#include "showroom.h"
#include "var.h"

namespace {

constexpr int CAR = 2;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open();
    amain_connect_host();
    // The picture and the sound come from the fixture's files, not from the
    // script; without composing and mixing them a run is many times faster.
    display_host.set_frame_source = [](bool (*)(uint32_t*, uint8_t*), int, int) {};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/" + flow_car_names()[CAR] + ".SS", fuzz_bytes(data, size));
    kb_init(2);
    plat_test_reset().fail_audio = true;
    if (!ahost_init(3)) __builtin_trap();
    fuzz_amiga_image();
    const int status = fuzz_guard([] {
        flow_start();
        ahost_set_audio_source(nullptr);
        showroom_display_init();
        var_set(V_sound_enabled, -1);
        const int blocks = var_get(V_mem_block_count);
        showroom_drive_away(CAR);
        if (var_get(V_mem_block_count) != blocks) __builtin_trap();
        showroom_display_free();
        flow_teardown();
    });
    if (status == -1) ahost_shutdown();
    kb_set_active(false);
    return 0;
}
