// The CGA game's run-length archives, loaded into the archive cache, and
// the near-data file unpacked into the executable's data segment.
#include "res.h"
#include "res_cmp.h"
#include "res_file.h"

#include "place.h"

namespace {

constexpr int BLOCK = 256;
constexpr uint8_t RUN = 0x83;
// The raw archive's own header: the length and the entry count.
constexpr uint32_t RAW_HEADER = 6;

// The near data may fill its area up to the next place of the data
// segment.
constexpr uint32_t NEAR_END = img_off(P_results_lines);
static_assert(NEAR_END > img_off(P_near_data_area), "the near-data area ends above its start");

// The input a block at a time; a run's bytes may lie in the next block.
struct cmp_input {
    std::FILE* file = nullptr;
    uint8_t block[BLOCK] = {};
    size_t pos = 0, len = 0;
    bool error = false;
    // The next byte, or -1 at the end of the file or on an error.
    int next()
    {
        if (pos == len) {
            len = std::fread(block, 1, BLOCK, file);
            pos = 0;
            if (len == 0) {
                error = std::ferror(file) != 0;
                return -1;
            }
        }
        return block[pos++];
    }
};

// The first four bytes of the named file, L; false when nothing was read.
bool read_length(uint32_t name, uint32_t* length)
{
    uint8_t head[4] = {};
    host_file f = res_open(name);
    if (!f || std::fread(head, 1, sizeof head, f.get()) == 0)
        return false;
    *length = head[0] | head[1] << 8 | head[2] << 16 | uint32_t(head[3]) << 24;
    return true;
}

// Reopens the file, puts its first four bytes at segment:offset and
// unpacks the rest behind them, at most length bytes in all.
bool unpack_file(uint32_t name, uint16_t segment, uint16_t offset, uint32_t length)
{
    host_file f = res_open(name);
    if (!f)
        return false;
    uint8_t head[4] = {};
    std::fread(head, 1, sizeof head, f.get());
    if (std::ferror(f.get()))
        return false;
    for (uint16_t i = 0; i < 4; ++i)
        mem[uint32_t(segment) * 16 + uint16_t(offset + i)] = head[i];
    return cmp_unpack(f.get(), segment, uint16_t(offset + 4), length - 4);
}

// Whether length bytes from offset stay inside the near-data area; compared
// without wrapping, so no stated length can pass the area's end.
bool near_fits(uint16_t offset, uint32_t length)
{
    return offset <= NEAR_END && length <= NEAR_END - offset;
}

}  // namespace

bool cmp_unpack(std::FILE* file, uint16_t segment, uint16_t offset, uint32_t limit)
{
    // The game moves its far pointer on by segment steps (0x1000 when the
    // offset wraps, 0x400 with 0x4000 off the offset before a run that
    // could wrap it); each step names the very next byte, so the output is
    // one straight run of memory.
    const uint32_t start = uint32_t(segment) * 16 + offset;
    uint32_t count = 0;
    auto store = [&](uint8_t b) {
        if (count < limit)
            mem[start + count] = b;
        ++count;
    };
    cmp_input in;
    in.file = file;
    for (;;) {
        const int b = in.next();
        if (b < 0)
            return !in.error;
        if (b != RUN) {
            store(uint8_t(b));
            continue;
        }
        const int v = in.next();
        const int n = v < 0 ? -1 : in.next();
        if (n < 0)
            return !in.error;
        for (int i = 0; i < n; ++i)
            store(uint8_t(v));
    }
}

farptr load_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = res_cache_find(name))
        return hit;
    uint32_t length = 0;
    if (!read_length(name, &length) || length < RAW_HEADER)
        fatal(img_addr(P_msg_cmp_unreadable), {dos_img_text(name)});
    const uint16_t seg = cache_alloc(name, length / 16 + 1, reserve);
    if (!unpack_file(name, seg, 0, length))
        fatal(img_addr(P_msg_cmp_unreadable), {dos_img_text(name)});
    res_archive_settle(name, seg, length, img_addr(P_msg_cmp_unreadable));
    return far_make(seg, 0);
}

farptr load_packed_near(uint32_t name, uint16_t offset, uint16_t* size_out)
{
    const uint16_t ds = vk_build.dgroup;
    uint32_t length = 0;
    const bool usable = read_length(name, &length) && length >= RAW_HEADER && near_fits(offset, length);
    if (!usable || !unpack_file(name, ds, offset, length) || !res_archive_fits(ds, offset, length))
        fatal(img_addr(P_msg_near_unreadable), {dos_img_text(name)});
    archive_relocate(ds, offset);
    *size_out = uint16_t(length);
    return far_make(ds, offset);
}
