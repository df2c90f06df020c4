#include "files.h"

#include "adisk.h"
#include "amem.h"
#include "var.h"

#include <cstdlib>

// Guarded block: total size, next, previous, "MemB", the caller's bytes,
// "MemE" in the last four bytes; all blocks on one circular list whose
// first block is mem_block_head.

namespace {

constexpr uint32_t MEMB = 0x4D656D42;  // "MemB"
constexpr uint32_t MEME = 0x4D656D45;  // "MemE"
constexpr uint32_t GUARD_BYTES = 20;

uint32_t next_of(uint32_t b) { return amem_rd32(b + 4); }
uint32_t prev_of(uint32_t b) { return amem_rd32(b + 8); }

// A block address whose header lies inside the image, so that reading its
// guard cannot fault.
bool header_inside(uint32_t b) { return b >= AMEM_LOAD && uint64_t(b) + 16 <= AMEM_SIZE; }

bool carries_memb(uint32_t b) { return header_inside(b) && amem_rd32(b + 12) == MEMB; }

// The total size of a block whose two guards are in place and whose total
// reaches no further than the image; 0 otherwise.
uint32_t guarded_total(uint32_t b)
{
    if (!carries_memb(b)) return 0;
    const uint32_t total = amem_rd32(b);
    if (total < GUARD_BYTES || uint64_t(b) + total > AMEM_SIZE) return 0;
    return amem_rd32(b + total - 4) == MEME ? total : 0;
}

// Everything free_mem relies on before it writes: the block lies in the
// pool above the program, its guards are sound and its neighbours' headers
// are in place. A block that fails any of these is left alone rather than
// written through.
bool block_sound(uint32_t b)
{
    if (b < amem_image_end() || guarded_total(b) == 0) return false;
    return carries_memb(next_of(b)) && carries_memb(prev_of(b));
}

int32_t free_one(uint32_t address)
{
    if (address % 4 != 0 || address < 16) return -1;
    const uint32_t b = address - 16;
    if (!block_sound(b)) return -1;
    const uint32_t next = next_of(b), prev = prev_of(b);
    if (var_get(V_mem_block_head) == b) var_set(V_mem_block_head, next == b ? 0 : next);
    const uint32_t total = amem_rd32(b);
    amem_wr32(b + 12, 0);
    amem_wr32(b + total - 4, 0);
    amem_wr32(prev + 4, next);
    amem_wr32(next + 8, prev);
    exec_FreeMem(b, total);
    var_set(V_mem_block_count, var_get(V_mem_block_count) - 1);
    return 0;
}

}  // namespace

uint32_t mem_alloc(uint32_t size, uint32_t flags)
{
    // In 64 bits, so a size near 4 GB cannot wrap round to a small block.
    const uint64_t total = (uint64_t(size) + GUARD_BYTES + 3) & ~uint64_t(3);
    if (total > AMEM_SIZE) return 0;
    const uint32_t b = exec_AllocMem(uint32_t(total), flags | MEMF_CLEAR);
    if (b == 0) return 0;
    var_set(V_mem_block_count, var_get(V_mem_block_count) + 1);
    amem_wr32(b, uint32_t(total));
    amem_wr32(b + 12, MEMB);
    amem_wr32(b + uint32_t(total) - 4, MEME);
    const uint32_t head = var_get(V_mem_block_head);
    if (head == 0) {
        var_set(V_mem_block_head, b);
        amem_wr32(b + 4, b);
        amem_wr32(b + 8, b);
    } else {
        const uint32_t tail = prev_of(head);
        amem_wr32(b + 4, head);
        amem_wr32(b + 8, tail);
        amem_wr32(tail + 4, b);
        amem_wr32(head + 8, b);
    }
    return b + 16;
}

uint32_t mem_block_bytes(uint32_t address)
{
    if (address % 4 != 0 || address < 16) return 0;
    const uint32_t total = guarded_total(address - 16);
    return total == 0 ? 0 : total - GUARD_BYTES;
}

uint32_t alloc_public(uint32_t size) { return mem_alloc(size, MEMF_PUBLIC); }

uint32_t alloc_chip(uint32_t size) { return mem_alloc(size, MEMF_PUBLIC | MEMF_CHIP); }

int32_t free_mem(uint32_t address)
{
    if (address == 0) return 0;
    if (address == 0xFFFFFFFFu) {
        for (uint32_t head; (head = var_get(V_mem_block_head)) != 0;)
            if (free_one(head + 16) != 0) return -1;
        return 0;
    }
    return free_one(address);
}

uint32_t load_file_flags(const char* name, uint32_t flags)
{
    var_set(V_last_file_addr, 0);
    var_set(V_last_file_len, 0);
    size_t length = 0;
    uint8_t* data = adisk_read(name, &length);
    if (data == nullptr) return 0;
    uint32_t result = 0;
    if (length > 15 && length <= AMEM_SIZE) {
        if (pckd_is_packed(data, length)) {
            const uint32_t unpacked = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
            result = mem_alloc(unpacked, flags | MEMF_PUBLIC | MEMF_CLEAR);
            const uint32_t temp = result != 0 ? alloc_public(uint32_t(length)) : 0;
            if (temp != 0) {
                amem_put(temp, data, length);
                pckd_unpack(temp, result, uint32_t(length));
                free_mem(temp);
                var_set(V_last_file_len, unpacked);
            } else if (result != 0) {
                free_mem(result);
                result = 0;
            }
        } else {
            result = mem_alloc(uint32_t(length), flags);
            if (result != 0) {
                amem_put(result, data, length);
                var_set(V_last_file_len, uint32_t(length));
            }
        }
    }
    std::free(data);
    var_set(V_last_file_addr, result);
    return result;
}

uint32_t load_file(const char* name) { return load_file_flags(name, MEMF_PUBLIC); }

uint32_t load_file_chip(const char* name) { return load_file_flags(name, MEMF_PUBLIC | MEMF_CHIP); }
