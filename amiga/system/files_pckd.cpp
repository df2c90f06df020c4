#include "amem.h"
#include "files.h"
#include "options.h"

#include <vector>

// The ARC-style methods for the big-endian "Pckd" header, from 68000
// memory to 68000 memory in one pass, every byte through the checked
// accessors. Methods 3, 4 and 8 end in the RLE90 stage.

namespace {

constexpr int HUFF_NODES = 256;
constexpr int HUFF_END = -257;
constexpr int LZW_CLEAR = 256, LZW_FIRST = 257;

// Input and output of the file being unpacked.
uint32_t in_addr, in_left;
uint32_t out_addr, out_size, out_count;
bool rle_escape;
uint8_t rle_last;  // kept from one file to the next, as the game keeps it

bool next_in(uint8_t* b)
{
    if (in_left == 0) return false;
    *b = amem_rd8(in_addr++);
    in_left--;
    return true;
}

// Every byte a method makes counts; it is written only while the count
// stays within the unpacked size. The original game stopped one byte
// short, leaving the last byte of every file 0.
void produce(uint8_t b)
{
    out_count++;
    const bool fits = g_original_bugs ? out_count < out_size : out_count <= out_size;
    if (fits) amem_wr8(out_addr++, b);
}

// Nothing more can be written once the count has reached the size, and
// every method stops there: a damaged file that declares a small size
// would otherwise be decoded to its end, each RLE90 count making up to 254
// bytes that are thrown away (seconds for a file of a megabyte). A file
// whose data is whole ends as its output does, so that reads just as the
// game read it, the byte the RLE90 stage remembers included.
bool output_full() { return out_count >= out_size; }

void unpack_stored()
{
    uint8_t b;
    while (!output_full() && next_in(&b)) produce(b);
}

void unpack_rle90()
{
    uint8_t b;
    while (!output_full() && next_in(&b)) rle90_out(b);
}

// ---- squeezed: a Huffman tree of at most 256 nodes -----------------------------

uint8_t in_or_ff()
{
    uint8_t b;
    return next_in(&b) ? b : 0xFF;
}

int16_t in_le16_or_ff()
{
    const uint8_t lo = in_or_ff();
    const uint8_t hi = in_or_ff();
    return int16_t(lo | hi << 8);
}

void unpack_squeezed()
{
    struct node {
        int16_t child[2];
    };
    std::vector<node> nodes(HUFF_NODES, node{{0, 0}});
    const uint16_t n = uint16_t(in_le16_or_ff());
    if (n == 0) {
        nodes[0] = node{{HUFF_END, HUFF_END}};
    } else {
        for (int i = 0; i < n && i < HUFF_NODES; i++) {
            nodes[i].child[0] = in_le16_or_ff();
            nodes[i].child[1] = in_le16_or_ff();
        }
    }
    uint8_t byte = 0;
    int bits = 0;  // bits of byte not yet used
    int at = 0;
    while (!output_full()) {
        if (bits == 0) {
            if (!next_in(&byte)) return;
            bits = 8;
        }
        const int bit = byte & 1;
        byte = uint8_t(byte >> 1);
        bits--;
        const int c = nodes[at].child[bit];
        if (c >= 0) {
            // A child outside the table ends the data.
            if (c >= HUFF_NODES) return;
            at = c;
            continue;
        }
        if (c == HUFF_END) return;
        rle90_out(uint8_t(-(c + 1)));
        at = 0;
    }
}

// ---- crunched: LZW as the compress program reads it, codes up to 16 bits ---------

struct lzw {
    int max_bits = 12;
    int maxmax = 1 << 12;  // table limit
    int n_bits = 9;
    int maxcode = 511;
    int free_ent = LZW_FIRST;
    bool clear = false;
    int offset = 0, size = 0;  // bit position and usable bits of the group
    uint8_t group[20] = {};
    std::vector<uint16_t> prefix;
    std::vector<uint8_t> suffix;
    std::vector<uint8_t> stack;
};

// The next code, or -1 at the end of the data.
int lzw_getcode(lzw& z)
{
    if (z.clear || z.offset >= z.size || z.free_ent > z.maxcode) {
        if (z.free_ent > z.maxcode) {
            z.n_bits++;
            z.maxcode = z.n_bits == z.max_bits ? z.maxmax : (1 << z.n_bits) - 1;
        }
        if (z.clear) {
            z.n_bits = 9;
            z.maxcode = 511;
            z.clear = false;
        }
        int got = 0;
        while (got < z.n_bits && next_in(&z.group[got])) got++;
        for (int k = got; k < int(sizeof z.group); k++) z.group[k] = 0;
        if (got == 0) return -1;
        z.offset = 0;
        z.size = got * 8 - (z.n_bits - 1);
    }
    int code = 0;
    for (int i = 0; i < z.n_bits; i++) {
        const int bit = z.offset + i;
        code |= (z.group[bit >> 3] >> (bit & 7) & 1) << i;
    }
    z.offset += z.n_bits;
    // Once the table is full the width still grows by one, as compress
    // does; a code past the table can only come from damaged data, and
    // taken as an entry it would read beyond the table.
    return code < z.maxmax ? code : -1;
}

void unpack_crunched()
{
    lzw z;
    uint8_t width;
    if (next_in(&width) && width >= 9 && width <= 16) z.max_bits = width;
    z.maxmax = 1 << z.max_bits;
    z.prefix.assign(size_t(z.maxmax), 0);
    z.suffix.assign(size_t(z.maxmax), 0);
    for (int c = 0; c < 256; c++) z.suffix[size_t(c)] = uint8_t(c);
    const size_t stack_limit = size_t(z.maxmax) + 1;
    z.stack.reserve(stack_limit);

    int code = lzw_getcode(z);
    if (code < 0) return;
    int oldcode = code;
    int finchar = code;
    rle90_out(uint8_t(code));
    while (!output_full()) {
        code = lzw_getcode(z);
        if (code < 0) return;
        if (code == LZW_CLEAR) {
            z.clear = true;
            z.free_ent = LZW_FIRST - 1;
            code = lzw_getcode(z);
            if (code < 0) return;
        }
        const int incode = code;
        z.stack.clear();
        if (code >= z.free_ent) {
            z.stack.push_back(uint8_t(finchar));
            code = oldcode;
        }
        // A chain longer than the stack can only come from corrupt data:
        // cut it short.
        while (code >= 256 && z.stack.size() < stack_limit) {
            z.stack.push_back(z.suffix[size_t(code)]);
            code = z.prefix[size_t(code)];
        }
        if (code >= 256) code = z.suffix[size_t(code)];
        finchar = code;
        if (z.stack.size() < stack_limit) z.stack.push_back(uint8_t(finchar));
        for (size_t k = z.stack.size(); k-- > 0 && !output_full();) rle90_out(z.stack[k]);
        if (z.free_ent < z.maxmax) {
            z.prefix[size_t(z.free_ent)] = uint16_t(oldcode);
            z.suffix[size_t(z.free_ent)] = uint8_t(finchar);
            z.free_ent++;
        }
        oldcode = incode;
    }
}

}  // namespace

void rle90_out(uint8_t b)
{
    if (rle_escape) {
        rle_escape = false;
        if (b == 0) {
            produce(0x90);
        } else {
            for (int k = 1; k < b && !output_full(); k++) produce(rle_last);
        }
        return;
    }
    if (b == 0x90) {
        rle_escape = true;
        return;
    }
    rle_last = b;
    produce(b);
}

bool pckd_is_packed(const uint8_t* data, size_t length)
{
    return length > 15 && data[0] == 'P' && data[1] == 'c' && data[2] == 'k' && data[3] == 'd';
}

uint32_t pckd_unpack(uint32_t packed, uint32_t out, uint32_t file_length)
{
    const uint32_t packed_size = amem_rd32(packed + 4);
    const uint32_t available = file_length > PCKD_HEADER ? file_length - PCKD_HEADER : 0;
    in_addr = packed + PCKD_HEADER;
    in_left = packed_size < available ? packed_size : available;
    out_addr = out;
    out_size = amem_rd32(packed + 8);
    out_count = 0;
    rle_escape = false;
    switch (amem_rd16(packed + 12)) {
    case PCKD_STORED: unpack_stored(); break;
    case PCKD_RLE90: unpack_rle90(); break;
    case PCKD_SQUEEZED: unpack_squeezed(); break;
    case PCKD_CRUNCHED: unpack_crunched(); break;
    default: break;  // the result stays zero
    }
    return in_addr - (packed + PCKD_HEADER);
}

uint16_t pckd_crc16_arc(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}
