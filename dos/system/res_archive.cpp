// Raw archives: loading into the cache, relocation and lookup by name.
#include "res.h"
#include "res_file.h"

#include "place.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t PIECE = 16384;

// segment:offset with the offset wrapping inside its segment, as the game's
// near arithmetic on an archive pointer does.
uint32_t seg_at(uint16_t seg, uint32_t off) { return uint32_t(seg) * 16 + uint16_t(off); }

[[noreturn]] void unreadable(uint32_t name)
{
    fatal(img_addr(P_msg_archive_unreadable), {dos_img_text(name)});
}

}  // namespace

host_file res_open(uint32_t name) { return host_game_open(dos_img_string(name).c_str(), "rb", false); }

farptr load_raw_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = res_cache_find(name))
        return hit;

    uint8_t head[4] = {};
    {
        host_file f = res_open(name);
        if (!f || std::fread(head, 1, sizeof head, f.get()) == 0)
            unreadable(name);
    }
    const uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | uint32_t(head[3]) << 24;
    const uint16_t seg = cache_alloc(name, length / 16 + 1, reserve);

    host_file f = res_open(name);
    if (!f)
        unreadable(name);
    // The block holds length bytes and more: cache_alloc placed it below the
    // buffers, inside the image.
    uint8_t* block = mem + uint32_t(seg) * 16;
    for (uint32_t done = 0; done < length; done += std::min(PIECE, length - done)) {
        std::fread(block + done, 1, std::min(PIECE, length - done), f.get());
        if (std::ferror(f.get()))
            unreadable(name);
    }
    f.reset();
    res_archive_settle(name, seg, length, img_addr(P_msg_archive_unreadable));
    return far_make(seg, 0);
}

void archive_relocate(uint16_t segment, uint16_t offset)
{
    const uint32_t base = uint32_t(segment) * 16 + offset;
    const uint32_t n = mem_rd16(seg_at(segment, offset + 4u));
    const uint32_t table = offset + 6u + 4 * n;
    // Each half of an entry is read where it is written back: an entry
    // that starts at offset FFFE keeps its high word at offset 0.
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t low = seg_at(segment, table + 4 * i);
        const uint32_t high = seg_at(segment, table + 4 * i + 2);
        const uint32_t a = base + 6 + 8 * n + (mem_rd16(low) | uint32_t(mem_rd16(high)) << 16);
        mem_wr16(low, uint16_t(a & 15));
        mem_wr16(high, uint16_t(a >> 4));
    }
}

bool res_archive_fits(uint16_t segment, uint16_t offset, uint32_t length)
{
    return length >= 6 && 6 + 8 * uint32_t(mem_rd16(seg_at(segment, offset + 4u))) <= length;
}

void res_archive_settle(uint32_t name, uint16_t segment, uint32_t length, uint32_t unreadable_format)
{
    if (!res_archive_fits(segment, 0, length))
        fatal(unreadable_format, {dos_img_text(name)});
    archive_relocate(segment, 0);
}

// The lookup itself, over a key already padded to four characters: true with
// *found at the entry's far pointer, whatever that pointer is (a hostile
// archive may relocate one to 0000:0000), or false with *last at the key
// character compared last.
static bool find_entry(farptr archive, const char k[4], farptr* found, int* last)
{
    const uint16_t seg = far_seg(archive);
    const uint16_t off = far_off(archive);
    const uint32_t n = mem_rd16(seg_at(seg, off + 4u));
    *last = 0;
    for (uint32_t e = 0; e < n; e++) {
        const uint32_t names = off + 6u + 4 * e;
        bool match = true;
        for (*last = 0; *last < 4; ++*last) {
            const char a = char(mem[seg_at(seg, names + *last)]);
            if (a == k[*last])
                continue;
            match = a == '\0' && k[*last] == ' ';
            break;
        }
        if (match) {
            const uint32_t entry = off + 6u + 4 * n + 4 * e;
            *found = far_make(mem_rd16(seg_at(seg, entry + 2)), mem_rd16(seg_at(seg, entry)));
            return true;
        }
    }
    return false;
}

static farptr find_key(farptr archive, const char k[4])
{
    farptr p = 0;
    int last;
    if (find_entry(archive, k, &p, &last))
        return p;
    const std::string shown(k, 4);
    fatal(img_addr(P_msg_resource_missing),
          {shown.c_str(), uint8_t(k[0]), uint8_t(k[std::min(last, 3)])});
}

// Pads a key of the program's own memory to four characters in place.
static void pad_key(char* key)
{
    bool padding = false;
    for (int i = 0; i < 4; i++) {
        padding = padding || key[i] == '\0';
        if (padding)
            key[i] = ' ';
    }
}

farptr res_find(farptr archive, uint32_t key)
{
    char k[4];
    for (int i = 0; i < 4; i++) {
        const uint32_t at = key + i;
        if (at < MEM_SIZE && mem[at] == 0)
            for (int j = i; j < 4 && key + j < MEM_SIZE; j++)
                mem[key + j] = ' ';
        k[i] = at < MEM_SIZE ? char(mem[at]) : ' ';
    }
    return find_key(archive, k);
}

farptr res_find(farptr archive, char* key)
{
    pad_key(key);
    return find_key(archive, key);
}

farptr res_lookup(farptr archive, char* key)
{
    pad_key(key);
    farptr p = 0;
    int last;
    find_entry(archive, key, &p, &last);
    return p;
}

void res_find_list(farptr archive, uint32_t names, uint16_t segment, uint16_t offset)
{
    for (uint32_t i = 0; names + 4 * i < MEM_SIZE && mem[names + 4 * i] != 0; i++) {
        const farptr p = res_find(archive, names + 4 * i);
        mem_wr16(seg_at(segment, offset + 4 * i), far_off(p));
        mem_wr16(seg_at(segment, offset + 4 * i + 2), far_seg(p));
    }
}
