#include "mem.h"

#include "build.h"
#include "identity.h"
#include "plat_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

uint8_t mem[MEM_SIZE];
uint32_t mem_image_size;

// The most of a load module that any file uses: a plain image this long
// cannot fit below the end of the data segment, and an EXEPACK header with
// its whole block lies below it wherever its code segment puts it. A module
// cut here behaves exactly as the whole one would.
static constexpr size_t MODULE_LIMIT = MEM_SIZE;
static constexpr size_t MZ_HEADER_SIZE = 28;

static constexpr uint32_t IMAGE_BASE = uint32_t(VK_LOAD_SEG) * 16;
static constexpr uint16_t EXEPACK_SIGNATURE = 0x4252;  // "RB"
static constexpr char EXEPACK_TEXT[] = "Packed file is corrupt";
static constexpr size_t EXEPACK_TEXT_SIZE = sizeof EXEPACK_TEXT - 1;

namespace {

struct exe_reloc {
    uint16_t seg, off;
};

struct exe_load {
    const char* path;
    std::string shown;  // the path as messages name it
    char* message;
    size_t size;
    std::vector<uint8_t> file;
    std::vector<uint8_t> image;
    std::vector<exe_reloc> relocs;
};

}  // namespace

void set_err(char* message, size_t size, const char* format, ...)
{
    if (size == 0)
        return;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, size, format, ap);
    va_end(ap);
}

static uint16_t rd16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Load-module end as the header gives it, before the file's size cuts it.
static size_t module_end(const uint8_t* h)
{
    size_t last_page = rd16(h + 2);
    size_t pages = rd16(h + 4);
    // Without a page the end stays at the file's start, below any header.
    size_t end = pages * 512;
    if (last_page != 0 && pages != 0)
        end = end + last_page - 512;
    return end;
}

// What the loader reads of a file behind a valid header: the load module up
// to MODULE_LIMIT and the relocation table, which may lie anywhere its
// 16-bit fields reach. Bytes past both are never looked at, so however large
// the file, the read stays below about 2 MB.
static size_t bytes_needed(const uint8_t* h)
{
    size_t header = size_t(rd16(h + 8)) * 16;
    size_t module = std::min(module_end(h), header + MODULE_LIMIT);
    size_t table_end = rd16(h + 0x18) + size_t(rd16(h + 6)) * 4;
    return std::max({module, table_end, MZ_HEADER_SIZE});
}

// Reads want bytes from the file's position onwards to the end of ld.file,
// keeping as many as the file holds.
static bool read_more(exe_load& ld, FILE* f, size_t want)
{
    size_t have = ld.file.size();
    ld.file.resize(have + want);
    errno = 0;
    size_t got = std::fread(ld.file.data() + have, 1, want, f);
    if (std::ferror(f)) {
        set_err(ld.message, ld.size, "cannot read %s: %s", ld.shown.c_str(), plat_file_error().c_str());
        return false;
    }
    ld.file.resize(have + got);
    return true;
}

// The header first, then as much as it says the loader needs.
static bool read_exe_file(exe_load& ld)
{
    FILE* f = plat_fopen(ld.path, "rb");
    if (f == nullptr) {
        set_err(ld.message, ld.size, "cannot read %s: %s", ld.shown.c_str(), plat_file_error().c_str());
        return false;
    }
    bool ok = read_more(ld, f, MZ_HEADER_SIZE);
    const std::vector<uint8_t>& b = ld.file;
    if (ok && b.size() == MZ_HEADER_SIZE && b[0] == 'M' && b[1] == 'Z')
        ok = read_more(ld, f, bytes_needed(b.data()) - MZ_HEADER_SIZE);
    std::fclose(f);
    return ok;
}

// The header's own relocation table, as far as its entries lie whole
// inside the file.
static void plain_relocs(exe_load& ld)
{
    const uint8_t* h = ld.file.data();
    size_t count = rd16(h + 6);
    size_t at = rd16(h + 0x18);
    for (size_t i = 0; i < count && at + 4 <= ld.file.size(); i++, at += 4)
        ld.relocs.push_back({rd16(h + at + 2), rd16(h + at)});
}

// The table behind the unpacker's message: 16 groups of a count and that
// many offsets, group g relocating segment g * 0x1000.
static bool exepack_relocs(exe_load& ld, const uint8_t* block, size_t length)
{
    const uint8_t* end = block + length;
    const uint8_t* text = std::search(block, end, EXEPACK_TEXT, EXEPACK_TEXT + EXEPACK_TEXT_SIZE);
    if (text == end) {
        set_err(ld.message, ld.size, "EXEPACK relocation table not found");
        return false;
    }
    size_t at = size_t(text - block) + EXEPACK_TEXT_SIZE;
    for (unsigned g = 0; g < 16; g++) {
        if (length - at < 2) {
            set_err(ld.message, ld.size, "EXEPACK relocation table truncated");
            return false;
        }
        size_t n = rd16(block + at);
        at += 2;
        if ((length - at) / 2 < n) {
            set_err(ld.message, ld.size, "EXEPACK relocation table truncated");
            return false;
        }
        for (size_t i = 0; i < n; i++, at += 2)
            ld.relocs.push_back({uint16_t(g * 0x1000), rd16(block + at)});
    }
    return true;
}

// Runs the packed stream from its end backwards over a buffer that holds the
// packed bytes at its start and is at least unpacked bytes long. Source and
// destination share the buffer, as they did in the original unpacker.
static bool exepack_unpack(uint8_t* buf, size_t packed, size_t unpacked)
{
    while (packed > 0 && buf[packed - 1] == 0xFF)
        packed--;
    size_t s = packed, d = unpacked;
    if (s == 0)
        return false;
    for (;;) {
        if (s <= 2)
            return false;
        uint8_t command = buf[s - 1];
        size_t n = rd16(buf + s - 3);
        if (command == 0xB0 || command == 0xB1) {
            if (s - 3 == 0 || n > d)
                return false;
            uint8_t fill = buf[s - 4];
            s -= 4;
            d -= n;
            std::memset(buf + d, fill, n);
        } else if (command == 0xB2 || command == 0xB3) {
            if (n > s - 3 || n > d)
                return false;
            s -= 3 + n;
            d -= n;
            std::memmove(buf + d, buf + s, n);
        } else {
            return false;
        }
        if (command & 1)
            return true;
    }
}

// lm is the load module of length l, cs the initial code segment at whose
// start the EXEPACK header stands.
static bool exepack_image(exe_load& ld, const uint8_t* lm, size_t l, size_t cs, size_t skip)
{
    const size_t c = cs * 16;
    const uint8_t* header = lm + c;
    size_t block = std::min<size_t>(rd16(header + 6), l - c);
    if (!exepack_relocs(ld, header, block))
        return false;

    // A skip of one paragraph more than the code segment leaves no packed
    // data, which the unpacker finds corrupt; a larger one would make the
    // length negative. The header check above already keeps the packed data
    // from reaching past the module.
    if (skip > cs + 1) {
        set_err(ld.message, ld.size, "%s: bad EXEPACK header", ld.shown.c_str());
        return false;
    }
    size_t packed = (cs - skip + 1) * 16;
    size_t unpacked = size_t(rd16(header + 12)) * 16;
    ld.image.assign(std::max(packed, unpacked), 0);
    std::memcpy(ld.image.data(), lm, packed);
    if (!exepack_unpack(ld.image.data(), packed, unpacked)) {
        set_err(ld.message, ld.size, "EXEPACK data is corrupt");
        return false;
    }
    ld.image.resize(unpacked);
    return true;
}

// From the file's bytes to the unrelocated image and its relocation list.
static bool exe_image(exe_load& ld)
{
    const std::vector<uint8_t>& f = ld.file;
    if (f.size() < MZ_HEADER_SIZE || f[0] != 'M' || f[1] != 'Z') {
        set_err(ld.message, ld.size, "%s is not a DOS executable", ld.shown.c_str());
        return false;
    }
    const uint8_t* h = f.data();
    size_t end = std::min(module_end(h), f.size());
    size_t header = size_t(rd16(h + 8)) * 16;
    if (header >= end) {
        set_err(ld.message, ld.size, "%s: bad MZ header", ld.shown.c_str());
        return false;
    }
    const uint8_t* lm = h + header;
    size_t l = end - header;

    size_t cs = rd16(h + 0x16);
    size_t c = cs * 16;
    if (c + 18 <= l) {
        if (rd16(lm + c + 16) == EXEPACK_SIGNATURE)
            return exepack_image(ld, lm, l, cs, rd16(lm + c + 14));
        if (rd16(lm + c + 14) == EXEPACK_SIGNATURE)
            return exepack_image(ld, lm, l, cs, 1);
    }
    ld.image.assign(lm, lm + l);
    plain_relocs(ld);
    return true;
}

static bool identity_ok()
{
    for (const vk_identity_entry& e : vk_identity) {
        uint32_t at = identity_image_offset(e);
        if (at + e.size > mem_image_size)
            return false;
        if (std::memcmp(mem + IMAGE_BASE + at, e.bytes, e.size) != 0)
            return false;
    }
    return true;
}

static bool load(exe_load& ld)
{
    if (!read_exe_file(ld) || !exe_image(ld))
        return false;
    const size_t length = ld.image.size();
    if (length > VK_MAX_IMAGE) {
        set_err(ld.message, ld.size, "%s: load image too large", ld.shown.c_str());
        return false;
    }

    std::memset(mem, 0, sizeof mem);
    std::memcpy(mem + IMAGE_BASE, ld.image.data(), length);
    for (const exe_reloc& r : ld.relocs) {
        uint32_t t = uint32_t(r.seg) * 16 + r.off;
        if (t + 2 <= length)
            mem_wr16(IMAGE_BASE + t, uint16_t(mem_rd16(IMAGE_BASE + t) + VK_LOAD_SEG));
    }
    mem_image_size = uint32_t(length);

    if (!identity_ok()) {
        set_err(ld.message, ld.size, "%s is not the expected %s", ld.shown.c_str(),
                vk_build.identity_build_text);
        return false;
    }
    return true;
}

bool mem_load_exe(const char* path, char* message, size_t size)
{
    exe_load ld{path, plat_native(path), message, size, {}, {}, {}};
    try {
        return load(ld);
    } catch (const std::bad_alloc&) {
        // Every buffer is taken before the image is placed, so mem is intact.
        set_err(message, size, "out of memory");
        return false;
    }
}
