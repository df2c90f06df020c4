#include "amem.h"

// The exec library's memory lists, reduced to one pool above the loaded
// program: a free list sorted by address, carved from the front of the
// first block that fits, merged with its neighbours on free.

namespace {

constexpr int MAX_FREE = 4096;

struct free_block {
    uint32_t start, size;
};

free_block free_list[MAX_FREE];
int nfree = -1;  // -1: not made yet

void init_if_needed()
{
    if (nfree != -1) return;
    const uint32_t start = (amem_image_end() + 4095) & ~uint32_t(4095);
    nfree = 0;
    if (start < AMEM_SIZE) free_list[nfree++] = {start, AMEM_SIZE - start};
}

uint64_t round8(uint32_t size) { return (uint64_t(size) + 7) & ~uint64_t(7); }

void remove_at(int i)
{
    for (int k = i; k + 1 < nfree; k++) free_list[k] = free_list[k + 1];
    nfree--;
}

}  // namespace

void exec_reset() { nfree = -1; }

uint32_t exec_AllocMem(uint32_t size, uint32_t flags)
{
    init_if_needed();
    if (size == 0 || nfree == 0) return 0;
    // A request near 4 GB would round to 0 in 32 bits; no block is that big.
    const uint64_t want = round8(size);
    for (int i = 0; i < nfree; i++) {
        free_block& b = free_list[i];
        if (b.size < want) continue;
        const uint32_t at = b.start;
        b.start += uint32_t(want);
        b.size -= uint32_t(want);
        if (b.size == 0) remove_at(i);
        if (flags & MEMF_CLEAR) std::memset(amem + at, 0, size_t(want));
        return at;
    }
    return 0;
}

void exec_FreeMem(uint32_t address, uint32_t size)
{
    if (address == 0 || size == 0) return;
    init_if_needed();
    const uint64_t end = uint64_t(address) + round8(size);
    // A range reaching past the image would later be handed out as memory
    // that is not there.
    if (end > AMEM_SIZE) return;
    size = uint32_t(end - address);
    int i = 0;
    while (i < nfree && free_list[i].start < address) i++;
    const bool joins_next = i < nfree && end == free_list[i].start;
    if (i > 0 && uint64_t(free_list[i - 1].start) + free_list[i - 1].size == address) {
        free_block& prev = free_list[i - 1];
        prev.size += size;
        if (joins_next) {
            prev.size += free_list[i].size;
            remove_at(i);
        }
    } else if (joins_next) {
        free_list[i].start = address;
        free_list[i].size += size;
    } else if (nfree < MAX_FREE) {
        for (int k = nfree; k > i; k--) free_list[k] = free_list[k - 1];
        free_list[i] = {address, size};
        nfree++;
    }
}

uint32_t exec_AvailMem()
{
    init_if_needed();
    uint32_t best = 0;
    for (int i = 0; i < nfree; i++)
        if (free_list[i].size > best) best = free_list[i].size;
    return best;
}
