// Archive memory: the cache table, below the buffers from the top of
// memory, and the two random generators.
#include "res.h"

#include "buf.h"
#include "place.h"

#include <cstring>

namespace {

// cache_table entry: name (12 bytes), u16 paragraphs, u16 segment.
constexpr int NAME_LEN = 12;
uint32_t cache_entry(int i) { return img_at(P_cache_table, i); }
uint16_t entry_size(int i) { return mem_rd16(cache_entry(i) + NAME_LEN); }
uint16_t entry_seg(int i) { return mem_rd16(cache_entry(i) + NAME_LEN + 2); }
void entry_clear(int i) { std::memset(mem + cache_entry(i), 0, 16); }

bool entry_matches(int i, uint32_t name)
{
    const uint32_t e = cache_entry(i);
    for (int k = 0; k < NAME_LEN; k++) {
        const uint8_t c = name + k < MEM_SIZE ? mem[name + k] : 0;
        if (mem[e + k] != c)
            return false;
        if (c == 0)
            return true;
    }
    return true;
}

}  // namespace

void mem_init()
{
    img_set(P_cache_top, CACHE_BASE);
    img_set(P_buf_bottom, BUF_TOP);
}

farptr res_cache_find(uint32_t name)
{
    for (int i = 0; i < CACHE_ENTRIES && entry_seg(i) != 0; i++)
        if (entry_matches(i, name))
            return far_make(entry_seg(i), 0);
    return 0;
}

uint16_t cache_alloc(uint32_t name, uint32_t paragraphs, uint16_t reserve)
{
    int k = 0;
    while (k < CACHE_ENTRIES && (entry_seg(k) != 0 || entry_size(k) != 0))
        k++;
    uint16_t start;
    if (k == CACHE_ENTRIES) {
        k = CACHE_ENTRIES - 1;
        start = entry_seg(k);
        img_set(P_cache_top, start);
    } else {
        start = k == 0 ? img_get(P_cache_top) : uint16_t(entry_seg(k - 1) + entry_size(k - 1));
    }
    // Signed and in full width: a start above buf_bottom or a block larger
    // than 16 bits never looks as if it fits.
    const int64_t need = int64_t(paragraphs) + reserve;
    while (int64_t(img_get(P_buf_bottom)) - start < need) {
        // The first archive stays: what does not fit beside it does not fit.
        if (k <= 1)
            fatal(img_addr(P_msg_cache_full), {dos_img_text(name)});
        entry_clear(k);
        k--;
        start = entry_seg(k);
    }
    entry_clear(k);
    const uint32_t e = cache_entry(k);
    for (int i = 0; i < NAME_LEN && name + i < MEM_SIZE && mem[name + i] != 0; i++)
        mem[e + i] = mem[name + i];
    mem_wr16(e + NAME_LEN, uint16_t(paragraphs));
    mem_wr16(e + NAME_LEN + 2, start);
    img_set(P_cache_top, uint16_t(start + paragraphs));
    return start;
}

uint8_t rand8()
{
    const uint16_t index = uint16_t(img_get(P_rand_index) - 1);
    img_set(P_rand_index, index);
    const uint8_t b = img_get(P_rand_table, index & 0xFF);
    const uint8_t r = uint8_t((b << 1) | (1 - (b >> 7)));
    img_set(P_rand_table, index & 0xFF, r);
    return r;
}

uint16_t crt_rand()
{
    const uint32_t seed = img_get(P_runtime_rand_seed) * 214013u + 2531011u;
    img_set(P_runtime_rand_seed, seed);
    return uint16_t((seed >> 16) & 0x7FFF);
}

void crt_srand(uint16_t seed) { img_set(P_runtime_rand_seed, uint32_t(seed)); }
