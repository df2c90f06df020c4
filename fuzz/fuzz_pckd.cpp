// A game file through the Amiga file loader: the fuzz bytes are the file
// "Fuzz" in a folder beside the expected program file, loaded (unpacked when
// it is a "Pckd" file) into the game allocator, once without and once with
// the original game's faults, and all blocks freed again.
#include "amain.h"
#include "files.h"
#include "fuzz_amiga.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open();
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
