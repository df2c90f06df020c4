/*
 * Holds the emulated memory image and its block copies and fill, which check the whole range
 * before touching a byte. A bad range goes to the fault path, which hands its text to the
 * registered handler.
 */
#include "amem.h"

#include <cstdio>
#include <cstdlib>

uint8_t amem[AMEM_SIZE];

static amem_fatal_fn fatal = nullptr;

void amem_set_fatal(amem_fatal_fn fn) { fatal = fn; }

void amem_fault(uint32_t address)
{
    char text[96];
    std::snprintf(text, sizeof text, "Internal error: memory access at %08X, outside the emulated 68000 memory.",
                  static_cast<unsigned>(address));
    // The lines below run when no handler is set, or if one returned, so the failed access is
    // never resumed.
    if (fatal != nullptr) fatal(text);
    std::fprintf(stderr, "fatal: %s\n", text);
    std::abort();
}

// The range is measured in 64 bits, so a length that would carry the end
// address past 32 bits cannot wrap round into the image.
static void amem_check_range(uint32_t address, size_t length)
{
    const uint64_t last = uint64_t(address) + length - 1;
    if (last > AMEM_SIZE - 1)
        amem_fault(static_cast<uint32_t>(last));
}

void amem_put(uint32_t address, const void* source, size_t length)
{
    // Must precede the check: address 0 with length 0 would wrap last round and fault.
    if (length == 0)
        return;
    amem_check_range(address, length);
    std::memcpy(amem + address, source, length);
}

void amem_get(void* destination, uint32_t address, size_t length)
{
    if (length == 0)
        return;
    amem_check_range(address, length);
    std::memcpy(destination, amem + address, length);
}

void amem_set(uint32_t address, uint8_t byte, size_t length)
{
    if (length == 0)
        return;
    amem_check_range(address, length);
    std::memset(amem + address, byte, length);
}
