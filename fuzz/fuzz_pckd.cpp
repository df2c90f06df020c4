// A game file through the Amiga file loader: the fuzz bytes are the file
// "Fuzz" in a folder beside the expected program file, loaded (unpacked when
// it is a "Pckd" file) into the game allocator, once without and once with
// the original game's faults, and all blocks freed again.
#include "adisk.h"
#include "amain.h"
#include "amem.h"
#include "amiga_game.h"
#include "files.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzz_dir().path() + "/disk";
    write_amiga_folder(folder, amiga_game_files());
    const bytes vk = read_file(folder + "/vk");
    char message[512];
    if (!amem_load_exe(vk.data(), vk.size(), message, sizeof message)) __builtin_trap();
    if (!adisk_open(folder.c_str(), message, sizeof message)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/Fuzz", fuzz_bytes(data, size));
    for (uint8_t bugs = 0; bugs < 2; bugs++) {
        g_original_bugs = bugs;
        plat_test_reset();
        fuzz_guard([] { load_file("Fuzz"); });
        if (free_mem(0xFFFFFFFF) != 0) __builtin_trap();  // the blocks stay sound
    }
    g_original_bugs = 0;
    return 0;
}
