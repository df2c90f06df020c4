// A game file through the Amiga file loader: the fuzz bytes are the file
// "Fuzz" in a folder beside the expected program file, loaded (unpacked when
// it is a "Pckd" file) into the game allocator, once without and once with
// the original game's faults, and all blocks freed again.
#include "fuzz_amiga.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/Fuzz", fuzz_bytes(data, size));
    fuzz_amiga_both_ways([] { load_file("Fuzz"); });
    return 0;
}
