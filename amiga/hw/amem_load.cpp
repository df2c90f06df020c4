/*
 * Turns a load file into a placed, relocated memory image. Parsing fills the shared hunk table
 * with sizes and pointers into the file and queues the relocations, which must wait because they
 * need every hunk's start address. Placement then assigns the starts and copies the data,
 * relocation patches the image, and the resulting layout is compared with the expected one. The
 * table and the image end stay behind for the query functions and the exec pool.
 */
#include "amem.h"

#include "expected.h"
#include "say.h"

#include <vector>

namespace {

constexpr uint32_t HUNK_NAME = 0x3E8, HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA, HUNK_BSS = 0x3EB;
constexpr uint32_t HUNK_RELOC32 = 0x3EC, HUNK_SYMBOL = 0x3F0, HUNK_DEBUG = 0x3F1;
constexpr uint32_t HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3, HUNK_OVERLAY = 0x3F5;
constexpr uint32_t HUNK_BREAK = 0x3F6, HUNK_RELOC32_ALT = 0x3F7, HUNK_RELOC32_SHORT = 0x3FC;

constexpr const char* WHY_NOT_LOAD_FILE = "not an AmigaDOS load file";
constexpr const char* WHY_BAD_HEADER = "bad hunk header";
constexpr const char* WHY_DAMAGED = "the load file is truncated or damaged";

// size comes from a header and data_len from the hunk's own block, and the two may differ. data
// points into the caller's file and is cleared before the load returns. kind stays null until a
// block names the hunk.
struct hunk {
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    uint32_t data_len = 0;
    const char* kind = nullptr;
    bool overlay = false;
    uint32_t start = 0;
};

// The long at offset within hunk is to have the start address of target added to it.
struct reloc {
    uint32_t hunk, target, offset;
};

hunk hunks[AMEM_MAX_HUNKS];
// The highest hunk number declared so far plus one.
int nhunks;
uint32_t image_end = AMEM_LOAD;

// A cursor over the file that never reads past its end: every read says
// whether the bytes were there.
struct reader {
    const uint8_t* data;
    size_t length;
    // Never exceeds length, so left() cannot wrap below zero.
    size_t pos;

    size_t left() const { return length - pos; }
    bool u32(uint32_t* v)
    {
        if (left() < 4) return false;
        const uint8_t* p = data + pos;
        *v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        pos += 4;
        return true;
    }
    bool u16(uint32_t* v)
    {
        if (left() < 2) return false;
        *v = uint32_t(data[pos]) << 8 | data[pos + 1];
        pos += 2;
        return true;
    }
    bool skip_longs(uint64_t n)
    {
        // n is 64 bits wide so that neither a caller's count plus one nor the product wraps:
        // 0xFFFFFFFF + 1 longs is compared as 16 GB and refused.
        if (n * 4 > left()) return false;
        pos += size_t(n * 4);
        return true;
    }
    // The resident-library names: longs up to and including the first 0.
    bool skip_names()
    {
        uint32_t v;
        do {
            if (!u32(&v)) return false;
        } while (v != 0);
        return true;
    }
};

// The hunk header's table: names, table size, first and last hunk number.
bool read_range(reader& r, uint32_t* first, uint32_t* last)
{
    uint32_t table_size;
    return r.skip_names() && r.u32(&table_size) && r.u32(first) && r.u32(last);
}

// The caller must have checked that last is below AMEM_MAX_HUNKS, since h indexes the table
// directly.
bool read_sizes(reader& r, uint32_t first, uint32_t last, bool overlay)
{
    for (uint32_t h = first; h <= last; h++) {
        uint32_t v = 0;
        const bool there = r.u32(&v);
        // The 32-bit product drops the top two bits: 0x40000100 becomes 0x400 bytes.
        hunks[h].size = v * 4;  // the memory-type bits fall out
        // Once set the flag stays, even if a later header declares the hunk again; the size is
        // replaced.
        hunks[h].overlay = hunks[h].overlay || overlay;
        if (!there) return false;
    }
    if (int(last) + 1 > nhunks) nhunks = int(last) + 1;
    return true;
}

// Reads groups of a count, a target hunk and that many offsets, up to a count of 0. Hunk numbers
// and offsets are queued unchecked; relocate tests them.
bool read_relocs(reader& r, uint32_t current, bool short_form, std::vector<reloc>& relocs)
{
    auto get = [&](uint32_t* v) { return short_form ? r.u16(v) : r.u32(v); };
    for (;;) {
        uint32_t n, target;
        if (!get(&n)) return false;
        if (n == 0) break;
        if (!get(&target)) return false;
        // Checked for the whole group at once, so the reads in the loop cannot fail and a damaged
        // count cannot swell the list.
        if (uint64_t(n) * (short_form ? 2 : 4) > r.left()) return false;
        for (uint32_t k = 0; k < n; k++) {
            uint32_t offset = 0;
            get(&offset);
            relocs.push_back({current, target, offset});
        }
    }
    if (short_form) {
        // The 16-bit form may end halfway through a long, and the next block starts on a long
        // boundary: position 42 moves to 44.
        const size_t aligned = (r.pos + 3) & ~size_t(3);
        if (aligned > r.length) return false;
        r.pos = aligned;
    }
    return true;
}

// Each entry is a name length in longs, the name, and one value, hence n + 1: a name of 2 longs
// skips 3.
bool skip_symbols(reader& r)
{
    for (;;) {
        uint32_t n;
        if (!r.u32(&n)) return false;
        if (n == 0) return true;
        if (!r.skip_longs(uint64_t(n) + 1)) return false;
    }
}

// The hunk blocks after the header. Returns the reason of a refusal, or
// null when the file parsed to its end.
const char* read_blocks(reader& r, uint32_t current, std::vector<reloc>& relocs, uint32_t* bad_type)
{
    // A null return means success only if bad_type was also left untouched; an unknown block type
    // is reported through it.
    while (r.left() > 0) {
        uint32_t type;
        if (!r.u32(&type)) {
            *bad_type = 0;  // one to three stray bytes
            return nullptr;
        }
        type &= 0x3FFFFFFF;
        uint32_t n;
        switch (type) {
        case HUNK_NAME:
        case HUNK_DEBUG:
            if (!r.u32(&n) || !r.skip_longs(n)) return WHY_DAMAGED;
            break;
        case HUNK_CODE:
        case HUNK_DATA: {
            if (!r.u32(&n) || current >= AMEM_MAX_HUNKS) return WHY_DAMAGED;
            const size_t at = r.pos;
            if (!r.skip_longs(n)) return WHY_DAMAGED;
            hunk& h = hunks[current];
            h.data = r.data + at;
            h.data_len = n * 4;
            h.kind = type == HUNK_CODE ? "CODE" : "DATA";
            break;
        }
        case HUNK_BSS:
            // The block's own length is read only to step over it; the header's size is the one
            // used.
            if (!r.u32(&n)) return WHY_DAMAGED;
            // Past hunk 15 there is no record to mark; such a hunk is never
            // placed, since no header can declare it.
            if (current < AMEM_MAX_HUNKS) hunks[current].kind = "BSS";
            break;
        case HUNK_RELOC32:
        case HUNK_RELOC32_ALT:
        case HUNK_RELOC32_SHORT:
            if (!read_relocs(r, current, type == HUNK_RELOC32_SHORT, relocs)) return WHY_DAMAGED;
            break;
        case HUNK_SYMBOL:
            if (!skip_symbols(r)) return WHY_DAMAGED;
            break;
        case HUNK_END:
            // Blocks apply to the current hunk until this one moves on to the next.
            current++;
            break;
        case HUNK_BREAK:
            break;
        case HUNK_OVERLAY:
            if (!r.u32(&n) || !r.skip_longs(uint64_t(n) + 1)) return WHY_DAMAGED;
            break;
        case HUNK_HEADER: {
            uint32_t first, last;
            if (!read_range(r, &first, &last) || last < first || last >= AMEM_MAX_HUNKS)
                return WHY_DAMAGED;
            if (!read_sizes(r, first, last, true)) return WHY_DAMAGED;
            // A header inside the file declares overlay hunks, and the blocks after it count from
            // its own first number.
            current = first;
            break;
        }
        default:
            *bad_type = type;
            return nullptr;
        }
    }
    return nullptr;
}

// Starts at 16-byte steps from 0x10000. Declared sizes are added in 64 bits
// and must end inside the image; the expected build always does.
bool place_hunks()
{
    uint64_t at = AMEM_LOAD;
    for (int i = 0; i < nhunks; i++) {
        // All starts are settled before the memory is cleared, so a layout that does not fit
        // leaves the image as it was.
        if (at + hunks[i].size > AMEM_SIZE) return false;
        hunks[i].start = uint32_t(at);
        // A hunk of 0x14 bytes at 0x10000 puts the next one at 0x10020.
        at = (at + hunks[i].size + 15) & ~uint64_t(15);
    }
    image_end = uint32_t(at);
    std::memset(amem, 0, AMEM_SIZE);
    for (int i = 0; i < nhunks; i++) {
        const hunk& h = hunks[i];
        // The smaller length wins: data beyond the declared size is cut, and a hunk with less
        // data, or none as for BSS, keeps zeros in the rest.
        const uint32_t n = h.data_len < h.size ? h.data_len : h.size;
        if (n != 0) std::memcpy(amem + h.start, h.data, n);
    }
    return true;
}

// Must run once, after placement, because it adds in place: a stored 0x8 aimed at a hunk starting
// at 0x10020 becomes 0x10028. Entries naming an undeclared hunk, or whose four bytes do not fit in
// their hunk, are skipped.
void relocate(const std::vector<reloc>& relocs)
{
    for (const reloc& x : relocs) {
        if (x.hunk >= uint32_t(nhunks) || x.target >= uint32_t(nhunks)) continue;
        const hunk& h = hunks[x.hunk];
        if (uint64_t(x.offset) + 4 > h.size) continue;
        const uint32_t at = h.start + x.offset;
        amem_wr32(at, amem_rd32(at) + hunks[x.target].start);
    }
}

// Compares the hunk count and the listed start addresses, not the contents.
bool expected_build()
{
    if (nhunks != AMIGA_EXPECTED_HUNKS) return false;
    for (const amiga_expected_start& e : amiga_expected_starts)
        if (hunks[e.hunk].start != e.start) return false;
    return true;
}

const char* parse(reader& r, std::vector<reloc>& relocs, uint32_t* bad_type)
{
    uint32_t magic;
    if (!r.u32(&magic) || magic != HUNK_HEADER) return WHY_NOT_LOAD_FILE;
    uint32_t first, last;
    if (!read_range(r, &first, &last) || last < first || last >= AMEM_MAX_HUNKS) return WHY_BAD_HEADER;
    if (!read_sizes(r, first, last, false)) return WHY_DAMAGED;
    return read_blocks(r, first, relocs, bad_type);
}

}  // namespace

bool amem_load_exe(const uint8_t* data, size_t length, char* message, size_t message_size)
{
    for (hunk& h : hunks) h = hunk{};
    nhunks = 0;
    image_end = AMEM_LOAD;
    // The pool begins after the image, so a free list made for the previous program no longer
    // applies.
    exec_reset();

    reader r{data, length, 0};
    std::vector<reloc> relocs;
    relocs.reserve(1024);
    // Stands for no bad type. Block types are masked to 30 bits, so none can equal it.
    uint32_t bad_type = UINT32_MAX;
    const char* why = parse(r, relocs, &bad_type);
    if (why == nullptr && bad_type == UINT32_MAX && !place_hunks()) why = WHY_DAMAGED;
    bool ok = why == nullptr && bad_type == UINT32_MAX;
    if (ok) relocate(relocs);
    // The file belongs to the caller, so no pointer into it is kept after the load.
    for (hunk& h : hunks) {
        h.data = nullptr;
        h.data_len = 0;
    }
    if (why != nullptr) {
        say(message, message_size, "vk: %s.", why);
    } else if (bad_type != UINT32_MAX) {
        say(message, message_size, "vk: unhandled hunk type %X.", static_cast<unsigned>(bad_type));
    } else if (!expected_build()) {
        // The hunks are already placed and relocated here, so this refusal leaves the image and
        // hunk table filled.
        say(message, message_size, "vk is not the Amiga Velkaromba executable this port was made from.");
        ok = false;
    }
    return ok;
}

uint32_t amem_image_end() { return image_end; }

int amem_hunk_count() { return nhunks; }

void amem_hunk_info(int i, uint32_t* start, uint32_t* size, const char** kind, bool* overlay)
{
    // An index out of range reports start 0, size 0 and kind "?".
    static const hunk none;
    const hunk& h = i >= 0 && i < nhunks ? hunks[i] : none;
    *start = h.start;
    *size = h.size;
    *kind = h.kind != nullptr ? h.kind : "?";
    *overlay = h.overlay;
}
