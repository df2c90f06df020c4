// A --keys list for either program family: the first byte picks the DOS
// (even) or the Amiga (odd) action set, the rest is the list.
#include "keybind.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    kb_init((data[0] & 1) ? 2 : 1);
    const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
    kb_parse(list.c_str());
    for (int i = 0; i < KB_ACTIONS; i++) {
        const uint16_t code = kb_code(i);
        if (code & ~KB_VALID_BITS) __builtin_trap();  // only key-code space bits are ever bound
        bool swallow = false;
        kb_lookup(code, &swallow);
    }
    return 0;
}
