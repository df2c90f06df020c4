// The EGA game's ".pes" archives: the ARC methods stored, RLE90, squeezed
// and crunched, unpacked straight into a cache block. The decoder's state
// lives in the image variables the game kept it in; the host side holds
// only the open file, the input block and the LZW string table.
#include "res.h"
#include "res_file.h"

#include "place.h"

#include <cstring>

namespace {

constexpr int BLOCK = 1024;
constexpr int LZW_TABLE = 4096;
constexpr int LZW_CLEAR = 256;
constexpr int SQ_EOF = 256;

enum pes_method : uint16_t { PES_STORED = 2, PES_RLE90 = 3, PES_SQUEEZED = 4, PES_CRUNCHED = 8 };

std::FILE* in_file;
uint8_t in_block[BLOCK];
uint16_t lzw_prefix[LZW_TABLE];
uint8_t lzw_suffix[LZW_TABLE];
uint8_t lzw_stack[LZW_TABLE];

// ---- input and output ----------------------------------------------------

// The next packed byte, or -1 once the packed size is used up.
int unpack_getc()
{
    const int32_t left = img_get(P_unpack_left);
    if (left <= 0)
        return -1;
    uint16_t pos = img_get(P_unpack_pos);
    if (pos >= BLOCK) {
        std::fread(in_block, 1, BLOCK, in_file);  // a short read keeps the rest
        pos = 0;
    }
    img_set(P_unpack_pos, uint16_t(pos + 1));
    img_set(P_unpack_left, left - 1);
    img_set(P_unpack_consumed, int32_t(uint32_t(img_get(P_unpack_consumed)) + 1));
    return in_block[pos];
}

// Once the count passes the limit nothing more can be stored and the size
// check is bound to fail, so the decoders stop there: a hostile stream that
// expands without end costs no more than the archive's own size.
bool unpack_full() { return img_get(P_unpack_count) > img_get(P_unpack_limit); }

void unpack_put(uint8_t b)
{
    const int32_t count = int32_t(uint32_t(img_get(P_unpack_count)) + 1);
    img_set(P_unpack_count, count);
    if (count > img_get(P_unpack_limit))
        return;
    const farptr out = img_get(P_unpack_out);
    mem_wr8(far_linear(out), b);
    const uint16_t off = uint16_t(far_off(out) + 1);
    const uint16_t seg = off == 0 ? uint16_t(far_seg(out) + 0x1000) : far_seg(out);
    img_set(P_unpack_out, far_make(seg, off));
}

}  // namespace

void rle90_out(uint8_t b)
{
    if (img_get(P_rle_state) == 0) {
        if (b == 0x90) {
            img_set(P_rle_state, 1);
        } else {
            unpack_put(b);
            img_set(P_rle_last, b);
        }
        return;
    }
    if (b == 0) {
        unpack_put(0x90);
    } else {
        const uint8_t last = uint8_t(img_get(P_rle_last));
        for (int i = 1; i < b && !unpack_full(); i++)
            unpack_put(last);
    }
    img_set(P_rle_state, 0);
}

namespace {

// ---- methods 2 and 3 ------------------------------------------------------

void unpack_bytes(bool rle)
{
    for (int c; !unpack_full() && (c = unpack_getc()) >= 0;) {
        if (rle)
            rle90_out(uint8_t(c));
        else
            unpack_put(uint8_t(c));
    }
}

// ---- method 4: squeezed ------------------------------------------------------

[[noreturn]] void bad_tree() { fatal("%s", {dos_img_text(img_addr(P_msg_bad_tree))}); }

int16_t sq_child(int node, int bit) { return int16_t(mem_rd16(img_at(P_sq_tree, node) + 2 * bit)); }

int sq_getc_ff()
{
    const int c = unpack_getc();
    return c < 0 ? 0xFF : c;
}

void sq_read_tree()
{
    mem_wr16(img_at(P_sq_tree, 0), uint16_t(-257));
    mem_wr16(img_at(P_sq_tree, 0) + 2, uint16_t(-257));
    const int lo = unpack_getc();
    const int hi = unpack_getc();
    if (lo < 0 || hi < 0)
        bad_tree();
    const uint16_t nodes = uint16_t(lo | hi << 8);
    if (nodes > 256)
        bad_tree();
    img_set(P_sq_nodes, nodes);
    // A child is a node of this tree or a symbol 0-256; anything else would
    // lead the walk outside the tree.
    const int tree_size = nodes == 0 ? 1 : nodes;
    for (int i = 0; i < nodes; i++) {
        for (int bit = 0; bit < 2; bit++) {
            const int lo_b = sq_getc_ff();
            const int16_t v = int16_t(lo_b | sq_getc_ff() << 8);
            if (v >= tree_size || v < -(SQ_EOF + 1))
                bad_tree();
            mem_wr16(img_at(P_sq_tree, i) + 2 * bit, uint16_t(v));
        }
    }
}

// The next bit, least significant first; -1 when the input is exhausted.
int sq_getbit()
{
    uint16_t pos = uint16_t(img_get(P_sq_bitpos) + 1);
    if (pos > 7) {
        const int c = unpack_getc();
        if (c < 0)
            return -1;
        img_set(P_sq_byte, c);
        pos = 0;
    }
    img_set(P_sq_bitpos, pos);
    return (img_get(P_sq_byte) >> pos) & 1;
}

void unsqueeze()
{
    sq_read_tree();
    const int tree_size = img_get(P_sq_nodes) == 0 ? 1 : img_get(P_sq_nodes);
    img_set(P_sq_bitpos, 7);  // the current byte is used up
    while (!unpack_full()) {
        int v = 0;
        // A walk longer than the tree has nodes has gone round a cycle.
        for (int steps = 0; v >= 0; steps++) {
            const int bit = sq_getbit();
            if (bit < 0)
                return;
            if (steps == tree_size)
                bad_tree();
            v = sq_child(v, bit);
        }
        const int symbol = -(v + 1);
        if (symbol == SQ_EOF)
            return;
        rle90_out(uint8_t(symbol));
    }
}

// ---- method 8: crunched -------------------------------------------------------

void lzw_read_group()
{
    const uint16_t bits = img_get(P_lzw_bits);
    int got = 0;
    for (int c; got < bits && (c = unpack_getc()) >= 0; got++)
        img_set(P_lzw_group, got, c);
    // A group too short for one whole code holds no code.
    const int usable = 8 * got - (bits - 1);
    img_set(P_lzw_size, uint16_t(usable > 0 ? usable : 0));
    img_set(P_lzw_offset, 0);
}

}  // namespace

int lzw_getcode()
{
    uint16_t bits = img_get(P_lzw_bits);
    if (img_get(P_lzw_clear) != 0 || img_get(P_lzw_offset) >= img_get(P_lzw_size) ||
        img_get(P_lzw_free) > img_get(P_lzw_maxcode)) {
        if (img_get(P_lzw_free) > img_get(P_lzw_maxcode) && bits < 12) {
            bits++;
            img_set(P_lzw_maxcode, bits == 12 ? LZW_TABLE : (1 << bits) - 1);
        }
        if (img_get(P_lzw_clear) != 0) {
            bits = 9;
            img_set(P_lzw_maxcode, 511);
            img_set(P_lzw_clear, 0);
        }
        img_set(P_lzw_bits, bits);
        lzw_read_group();
        if (img_get(P_lzw_size) == 0)
            return -1;
    }
    const uint16_t offset = img_get(P_lzw_offset);
    int code = 0;
    for (int i = 0; i < bits; i++) {
        const int at = offset + i;
        code |= ((img_get(P_lzw_group, at >> 3) >> (at & 7)) & 1) << i;
    }
    img_set(P_lzw_offset, uint16_t(offset + bits));
    return code;
}

namespace {

void uncrunch()
{
    const int first = unpack_getc();
    if (first != 12)
        fatal(img_addr(P_msg_bad_crunch), {first});
    for (int i = 0; i < LZW_TABLE; i++) {
        lzw_prefix[i] = 0;
        lzw_suffix[i] = uint8_t(i);
    }
    img_set(P_lzw_bits, 9);
    img_set(P_lzw_maxcode, 511);
    img_set(P_lzw_free, 257);
    img_set(P_lzw_clear, 0);
    img_set(P_lzw_offset, 0);
    img_set(P_lzw_size, 0);

    int old = lzw_getcode();
    if (old < 0)
        fatal("%s", {dos_img_text(img_addr(P_msg_crunch_empty))});
    uint8_t fin = uint8_t(old);
    rle90_out(fin);
    while (!unpack_full()) {
        int code = lzw_getcode();
        if (code < 0)
            return;
        if (code == LZW_CLEAR) {
            for (int i = 0; i < 256; i++)
                lzw_prefix[i] = 0;
            img_set(P_lzw_clear, 1);
            img_set(P_lzw_free, 256);
            if ((code = lzw_getcode()) < 0)
                return;
        }
        const int incode = code;
        int sp = 0;
        if (code >= img_get(P_lzw_free)) {
            lzw_stack[sp++] = fin;
            code = old;
        }
        // Every string is shorter than the table: a longer chain is a loop
        // in a corrupt stream, and ends the data.
        while (code >= 256) {
            if (sp == LZW_TABLE - 1)
                return;
            lzw_stack[sp++] = lzw_suffix[code];
            code = lzw_prefix[code];
        }
        fin = lzw_suffix[code];
        lzw_stack[sp++] = fin;
        while (sp > 0 && !unpack_full())
            rle90_out(lzw_stack[--sp]);
        const uint16_t next = img_get(P_lzw_free);
        if (next < LZW_TABLE) {
            lzw_prefix[next] = uint16_t(old);
            lzw_suffix[next] = fin;
            img_set(P_lzw_free, uint16_t(next + 1));
        }
        old = incode;
    }
}

}  // namespace

farptr load_packed_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = cache_find(name))
        return hit;
    res_file f = res_open(name);
    uint8_t h[16];
    if (!f || std::fread(h, 1, sizeof h, f.get()) != sizeof h)
        fatal(img_addr(P_msg_packed_unreadable), {dos_img_text(name)});
    const uint32_t packed = h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24;
    const uint32_t unpacked = h[8] | h[9] << 8 | h[10] << 16 | uint32_t(h[11]) << 24;
    const uint16_t method = uint16_t(h[12] | h[13] << 8);

    // The block is checked in full width, so the limit below is a size that
    // fits in memory.
    const uint16_t seg = cache_alloc(name, unpacked / 16 + 1, reserve);
    img_set(P_unpack_limit, int32_t(unpacked));
    img_set(P_unpack_out, far_make(seg, 0));
    img_set(P_unpack_count, 0);
    img_set(P_unpack_consumed, 0);
    img_set(P_unpack_left, int32_t(packed));
    img_set(P_unpack_pos, BLOCK);
    img_set(P_rle_state, 0);

    in_file = f.get();
    switch (method) {
    case PES_STORED: unpack_bytes(false); break;
    case PES_RLE90: unpack_bytes(true); break;
    case PES_SQUEEZED: unsqueeze(); break;
    case PES_CRUNCHED: uncrunch(); break;
    default:
        f.reset();
        fatal(img_addr(P_msg_bad_method), {method});
    }
    in_file = nullptr;
    f.reset();
    if (img_get(P_unpack_count) != img_get(P_unpack_limit))
        fatal(img_addr(P_msg_unpack_size), {uint16_t(img_get(P_unpack_count))});
    return far_make(seg, 0);
}

farptr load_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = cache_find(name))
        return hit;
    const farptr p = load_packed_archive(name, reserve);
    archive_settle(name, far_seg(p), uint32_t(img_get(P_unpack_limit)));
    return p;
}
