// An AmigaDOS load file: the fuzz bytes are the program file "vk", placed,
// relocated and checked against the expected build by the loader.
#include "amem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char message[256];
    if (!amem_load_exe(data, size, message, sizeof message) && message[0] == '\0')
        __builtin_trap();  // a refusal always says why
    const int n = amem_hunk_count();
    if (n < 0 || n > AMEM_MAX_HUNKS) __builtin_trap();
    for (int i = 0; i < n; i++) {
        uint32_t start, length;
        const char* kind;
        bool overlay;
        amem_hunk_info(i, &start, &length, &kind, &overlay);
        // Hunks of a file refused before placing have no start yet.
        if (start != 0 && (start < AMEM_LOAD || uint64_t(start) + length > AMEM_SIZE)) __builtin_trap();
    }
    return 0;
}
