// The whole command line of vkport, run in a folder whose "Game" holds the
// synthetic game, so the defaults load it. A run that gets as far as the
// window is closed at its first pump.
#include "cmdline_args.h"
#include "fuzz_common.h"
#include "game_folder.h"
#include "host.h"
#include "keybind.h"
#include "main.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    write_game_folder(fuzz_dir().path() + "/Game");
    if (chdir(fuzz_dir().path().c_str()) != 0) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_args args("vkport", data, size);
    plat_test_machine& m = plat_test_reset();
    m.fail_audio = true;
    m.events.push_back(plat_event{PLAT_EV_QUIT, 0, 0, false, 0});
    host_set_held_keys(true);
    host_set_frame_rate(8);
    const int status = fuzz_guard([&] {
        const int s = main_run(args.argc(), args.argv.data());
        if (s < 0 || s > 2) __builtin_trap();  // 3 comes only through the fatal path
    });
    if (status != -1 && status != 0 && status != 3) __builtin_trap();
    kb_set_active(false);
    return 0;
}
