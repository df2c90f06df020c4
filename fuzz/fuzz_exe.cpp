// The player's executable: the fuzz bytes are the file, loaded through the
// loader's own path (plain MZ, both EXEPACK forms, relocation, identity).
#include "fuzz_common.h"
#include "mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_dir().write("VKEGA.EXE", fuzz_bytes(data, size));
    char message[256];
    if (!mem_load_exe(path.c_str(), message, sizeof message) && message[0] == '\0')
        __builtin_trap();  // a refusal always says why
    return 0;
}
