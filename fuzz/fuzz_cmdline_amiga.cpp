// The whole command line of vkport-amiga, run in a folder whose
// "Game Amiga" holds the synthetic game, so the defaults load it. A run that
// gets as far as the window is closed at its first pump.
#include "amain.h"
#include "amiga_game.h"
#include "cmdline_args.h"
#include "fuzz_common.h"
#include "keybind.h"
#include "options.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    write_amiga_folder(fuzz_dir().path() + "/Game Amiga", amiga_game_files());
    if (chdir(fuzz_dir().path().c_str()) != 0) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_args args("vkport-amiga", data, size);
    plat_test_machine& m = plat_test_reset();
    m.fail_audio = true;
    m.events.push_back(plat_event{PLAT_EV_QUIT, 0, 0, false, 0});
    g_original_bugs = 0;
    const int status = fuzz_guard([&] {
        const int s = amain_run(args.argc(), args.argv.data());
        if (s < 0 || s > 2) __builtin_trap();
    });
    if (status != -1 && status != 0 && status != 3) __builtin_trap();
    kb_set_active(false);
    return 0;
}
