// The EGA game's ".pes" archives: the ARC methods stored, RLE90, squeezed
// and crunched, unpacked straight into a cache block. The decoder's state
// belongs in the image variables the game kept it in. While a file is being
// decoded nothing else runs, so the decoder works on a copy of them in its
// own variables and writes them back to the image at every input block,
// before every fatal error and at the end: wherever anyone could look. The
// host side also holds the open file, the input block and the LZW string
// table.
#include "res.h"
#include "res_file.h"

#include "place.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int BLOCK = 1024;
constexpr int LZW_TABLE = 4096;
constexpr int LZW_CLEAR = 256;
constexpr int LZW_GROUP = 12;
constexpr int SQ_EOF = 256;

enum pes_method : uint16_t {
    PES_STORED = 2,
    PES_RLE90 = 3,
    PES_SQUEEZED = 4,
    PES_CRUNCHED = 8
};

// The image variables of the decoder, by the same names. The output side
// changes with every byte, so the decoders keep it in registers and hand it
// on by value to whatever writes the state back; the rest stays in
// unpack_state. Whole words throughout: 16-bit fields packed into the
// registers that carry a struct stall the processor each time the callee
// reads them back.
struct unpack_sink {
    int seg;  // of the cache block; every byte stored moves the output
              // pointer on by one linear address
    int32_t limit, count;
    int rle_state, rle_last;
};

struct unpack_state {
    int32_t left, consumed;
    uint16_t pos;
    uint16_t sq_bitpos, sq_byte;
    uint16_t lzw_bits, lzw_maxcode, lzw_clear, lzw_free, lzw_offset, lzw_size;
    // Spare bytes let a code be read as one 32-bit word at any offset.
    uint8_t lzw_group[LZW_GROUP + 4];
};

std::FILE* in_file;
uint8_t in_block[BLOCK];
int16_t sq_children[256][2];
// The walks from the root over each eight bits: the symbol or node reached
// and the bits taken.
struct sq_jump {
    int16_t v;
    uint8_t used;
};
sq_jump sq_root[256];
uint16_t lzw_prefix[LZW_TABLE];
uint8_t lzw_suffix[LZW_TABLE];
uint8_t lzw_stack[LZW_TABLE];

unpack_sink unpack_fetch_sink(uint16_t seg)
{
    return {seg, img_get(P_unpack_limit), img_get(P_unpack_count), img_get(P_rle_state), img_get(P_rle_last)};
}

unpack_state unpack_fetch()
{
    unpack_state s{};
    s.left = img_get(P_unpack_left);
    s.consumed = img_get(P_unpack_consumed);
    s.pos = img_get(P_unpack_pos);
    s.sq_bitpos = img_get(P_sq_bitpos);
    s.sq_byte = img_get(P_sq_byte);
    s.lzw_bits = img_get(P_lzw_bits);
    s.lzw_maxcode = img_get(P_lzw_maxcode);
    s.lzw_clear = img_get(P_lzw_clear);
    s.lzw_free = img_get(P_lzw_free);
    s.lzw_offset = img_get(P_lzw_offset);
    s.lzw_size = img_get(P_lzw_size);
    for (int i = 0; i < LZW_GROUP; i++)
        s.lzw_group[i] = img_get(P_lzw_group, i);
    return s;
}

void unpack_store(const unpack_state& s, unpack_sink k)
{
    const uint32_t stored = uint32_t(std::min(k.count, k.limit));
    img_set(P_unpack_out, far_make(uint16_t(k.seg + (stored >> 16) * 0x1000), uint16_t(stored)));
    img_set(P_unpack_count, k.count);
    img_set(P_rle_state, k.rle_state);
    img_set(P_rle_last, k.rle_last);
    img_set(P_unpack_left, s.left);
    img_set(P_unpack_consumed, s.consumed);
    img_set(P_unpack_pos, s.pos);
    img_set(P_sq_bitpos, s.sq_bitpos);
    img_set(P_sq_byte, s.sq_byte);
    img_set(P_lzw_bits, s.lzw_bits);
    img_set(P_lzw_maxcode, s.lzw_maxcode);
    img_set(P_lzw_clear, s.lzw_clear);
    img_set(P_lzw_free, s.lzw_free);
    img_set(P_lzw_offset, s.lzw_offset);
    img_set(P_lzw_size, s.lzw_size);
    for (int i = 0; i < LZW_GROUP; i++)
        img_set(P_lzw_group, i, s.lzw_group[i]);
}

// ---- input and output ----------------------------------------------------

// A new input block. A read that returns nothing ends the input, whatever
// the header's packed size still promises: the block would only be read
// again and again.
[[gnu::noinline]] bool unpack_refill(unpack_state& s, unpack_sink k)
{
    unpack_store(s, k);
    if (std::fread(in_block, 1, BLOCK, in_file) == 0) {  // a short read keeps the rest
        s.left = 0;
        return false;
    }
    s.pos = 0;
    return true;
}

// The next packed byte, or -1 once the input is exhausted.
inline int unpack_getc(unpack_state& s, const unpack_sink& k)
{
    if (s.left <= 0 || (s.pos >= BLOCK && !unpack_refill(s, k)))
        return -1;
    s.left--;
    s.consumed = int32_t(uint32_t(s.consumed) + 1);
    return in_block[s.pos++];
}

// Once the count passes the limit nothing more can be stored and the size
// check is bound to fail, so the decoders stop there: a hostile stream that
// expands without end costs no more than the archive's own size.
inline bool unpack_full(const unpack_sink& k) { return k.count > k.limit; }

// The cache block holds limit bytes from the segment's start.
inline uint8_t* unpack_next(const unpack_sink& k) { return mem + uint32_t(k.seg) * 16 + uint32_t(k.count); }

inline void unpack_put(unpack_sink& k, uint8_t b)
{
    if (k.count < k.limit)
        *unpack_next(k) = b;
    k.count++;
}

// n more copies of b, stopping one past the limit as single bytes would.
inline void unpack_repeat(unpack_sink& k, uint8_t b, int n)
{
    const int32_t room = k.limit - k.count;
    if (room < 0)
        return;
    n = int(std::min<int32_t>(n, room + 1));
    std::memset(unpack_next(k), b, size_t(std::min<int32_t>(n, room)));
    k.count += n;
}

inline void rle90_out(unpack_sink& k, uint8_t b)
{
    if (k.rle_state == 0) {
        if (b == 0x90) {
            k.rle_state = 1;
        } else {
            unpack_put(k, b);
            k.rle_last = b;
        }
        return;
    }
    if (b == 0)
        unpack_put(k, 0x90);
    else
        unpack_repeat(k, uint8_t(k.rle_last), b - 1);
    k.rle_state = 0;
}

// ---- methods 2 and 3 ------------------------------------------------------

unpack_sink unpack_bytes(unpack_state& s, unpack_sink k, bool rle)
{
    for (int c; !unpack_full(k) && (c = unpack_getc(s, k)) >= 0;) {
        if (rle)
            rle90_out(k, uint8_t(c));
        else
            unpack_put(k, uint8_t(c));
    }
    return k;
}

// ---- method 4: squeezed ------------------------------------------------------

[[noreturn]] void bad_tree(const unpack_state& s, unpack_sink k)
{
    unpack_store(s, k);
    fatal("%s", {dos_img_text(img_addr(P_msg_bad_tree))});
}

int sq_getc_ff(unpack_state& s, const unpack_sink& k)
{
    const int c = unpack_getc(s, k);
    return c < 0 ? 0xFF : c;
}

// The tree goes to the image and to sq_children, which the walk reads.
// Returns the number of nodes a walk may visit.
int sq_read_tree(unpack_state& s, const unpack_sink& k)
{
    mem_wr16(img_at(P_sq_tree, 0), uint16_t(-257));
    mem_wr16(img_at(P_sq_tree, 0) + 2, uint16_t(-257));
    sq_children[0][0] = sq_children[0][1] = -257;
    const int lo = unpack_getc(s, k);
    const int hi = unpack_getc(s, k);
    if (lo < 0 || hi < 0)
        bad_tree(s, k);
    const uint16_t nodes = uint16_t(lo | hi << 8);
    if (nodes > 256)
        bad_tree(s, k);
    img_set(P_sq_nodes, nodes);
    // A child is a node of this tree or a symbol 0-256; anything else would
    // lead the walk outside the tree.
    const int tree_size = nodes == 0 ? 1 : nodes;
    for (int i = 0; i < nodes; i++) {
        for (int bit = 0; bit < 2; bit++) {
            const int lo_b = sq_getc_ff(s, k);
            const int16_t v = int16_t(lo_b | sq_getc_ff(s, k) << 8);
            if (v >= tree_size || v < -(SQ_EOF + 1))
                bad_tree(s, k);
            mem_wr16(img_at(P_sq_tree, i) + 2 * bit, uint16_t(v));
            sq_children[i][bit] = v;
        }
    }
    return tree_size;
}

// Jumps serve only trees of eight nodes or more, where the check for a
// cycle cannot fire within the first eight steps.
constexpr int SQ_JUMP_BITS = 8;

void sq_make_jumps()
{
    for (int x = 0; x < 256; x++) {
        int v = 0, used = 0;
        while (used < SQ_JUMP_BITS && v >= 0)
            v = sq_children[v][(x >> used++) & 1];
        sq_root[x] = {int16_t(v), uint8_t(used)};
    }
}

unpack_sink unsqueeze(unpack_state& s, unpack_sink k)
{
    const int tree_size = sq_read_tree(s, k);
    const bool jumps = tree_size >= SQ_JUMP_BITS;
    if (jumps)
        sq_make_jumps();
    s.sq_bitpos = 7;  // the current byte is used up
    unsigned pos = 7, byte = 0;
    while (!unpack_full(k)) {
        int v = 0, steps = 0;
        // The first eight bits at once, when the byte after the current one
        // is already in the block: the bits are the same ones the walk
        // would take, and that byte is taken only when it is reached.
        if (jumps && s.left > 0 && s.pos < BLOCK) {
            const unsigned have = 7 - pos;
            const unsigned next = in_block[s.pos];
            const sq_jump j = sq_root[((byte >> (pos + 1)) | next << have) & 0xFF];
            v = j.v;
            steps = j.used;
            if (j.used <= have) {
                pos += j.used;
            } else {
                unpack_getc(s, k);
                byte = next;
                s.sq_byte = uint16_t(byte);
                pos = j.used - have - 1;
            }
        }
        // A walk longer than the tree has nodes has gone round a cycle.
        for (; v >= 0; steps++) {
            if (++pos > 7) {
                const int c = unpack_getc(s, k);
                if (c < 0) {
                    s.sq_bitpos = 7;
                    return k;
                }
                byte = unsigned(c);
                s.sq_byte = uint16_t(byte);
                pos = 0;
            }
            if (steps == tree_size) {
                s.sq_bitpos = uint16_t(pos);
                bad_tree(s, k);
            }
            v = sq_children[v][(byte >> pos) & 1];
        }
        const int symbol = -(v + 1);
        if (symbol == SQ_EOF)
            break;
        rle90_out(k, uint8_t(symbol));
    }
    s.sq_bitpos = uint16_t(pos);
    return k;
}

// ---- method 8: crunched -------------------------------------------------------

// The code reader's part of the state, kept in registers like the output
// side; unpack_state gets it before anything can write it back.
struct lzw_reader {
    int bits, maxcode, clear, free, offset, size;
    // The offset at which a new group must be read: size, or 0 while a
    // clear is pending or the table has grown past the largest code.
    int end;
};

void lzw_put(unpack_state& s, lzw_reader r)
{
    s.lzw_bits = r.bits;
    s.lzw_maxcode = r.maxcode;
    s.lzw_clear = r.clear;
    s.lzw_free = r.free;
    s.lzw_offset = r.offset;
    s.lzw_size = r.size;
}

// A new group of codes, of a new width when the table has grown past the
// largest code or was cleared. A size of 0 means the input holds no whole
// code.
[[gnu::noinline]] lzw_reader lzw_new_group(unpack_state& s, unpack_sink k, lzw_reader r)
{
    if (r.free > r.maxcode && r.bits < 12) {
        r.bits++;
        r.maxcode = uint16_t(r.bits == 12 ? LZW_TABLE : (1 << r.bits) - 1);
    }
    if (r.clear != 0) {
        r.bits = 9;
        r.maxcode = 511;
        r.clear = 0;
    }
    lzw_put(s, r);
    // The width never passes 12; saying so shows the compiler that the group
    // holds it.
    if (r.bits > LZW_GROUP)
        __builtin_unreachable();
    const int bits = r.bits;
    int got = 0;
    if (s.left >= bits && BLOCK - s.pos >= bits) {
        const uint8_t* in = in_block + s.pos;
        std::memcpy(s.lzw_group, in, 8);
        for (got = 8; got < bits; got++)
            s.lzw_group[got] = in[got];
        s.pos = uint16_t(s.pos + got);
        s.left -= got;
        s.consumed = int32_t(uint32_t(s.consumed) + uint32_t(got));
    }
    for (int c; got < bits && (c = unpack_getc(s, k)) >= 0; got++)
        s.lzw_group[got] = uint8_t(c);
    // A group too short for one whole code holds no code.
    const int usable = 8 * got - (bits - 1);
    r.size = r.end = s.lzw_size = uint16_t(usable > 0 ? usable : 0);
    r.offset = s.lzw_offset = 0;
    return r;
}

// The next code, or -1 at the end of the data.
inline int lzw_getcode(unpack_state& s, lzw_reader& r, const unpack_sink& k)
{
    if (r.offset >= r.end) {
        r = lzw_new_group(s, k, r);
        if (r.size == 0)
            return -1;
    }
    // The code's bits lie inside the bytes read: offset + bits - 1 is below
    // 8 * bytes read. Bits above them are masked off.
    const unsigned at = r.offset;
    const uint8_t* g = s.lzw_group + (at >> 3);
    const uint32_t word = g[0] | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
    r.offset = uint16_t(at + r.bits);
    return int((word >> (at & 7)) & ((1u << r.bits) - 1));
}

// The codes after the first, until the data ends.
[[gnu::always_inline]] inline void lzw_decode(unpack_state& s, unpack_sink& k, lzw_reader& r, int old)
{
    uint8_t fin = uint8_t(old);
    // The bytes handed to the RLE90 stage. Written data gives it at most two
    // for every byte it puts out (an escape and its count), plus one string
    // in progress; only pairs that expand to nothing can give it more, and
    // such a stream ends where it would cost more than that and a little.
    int64_t handed = 1;
    while (!unpack_full(k)) {
        int code = lzw_getcode(s, r, k);
        if (code < 0)
            return;
        if (code == LZW_CLEAR) {
            for (int i = 0; i < 256; i++)
                lzw_prefix[i] = 0;
            r.clear = 1;
            r.free = 256;
            r.end = 0;
            if ((code = lzw_getcode(s, r, k)) < 0)
                return;
        }
        const int incode = code;
        if (code < 256) {
            // A single byte: the commonest string by far needs no chain.
            fin = uint8_t(code);
            if (++handed > 2 * (int64_t(k.count) + s.consumed) + LZW_TABLE)
                return;
            rle90_out(k, fin);
        } else {
            int sp = 0;
            if (code >= r.free) {
                lzw_stack[sp++] = fin;
                code = old;
            }
            // Every string is shorter than the table: a longer chain is a
            // loop in a corrupt stream, and ends the data.
            while (code >= 256) {
                if (sp == LZW_TABLE - 1)
                    return;
                lzw_stack[sp++] = lzw_suffix[code];
                code = lzw_prefix[code];
            }
            fin = lzw_suffix[code];
            lzw_stack[sp++] = fin;
            handed += sp;
            if (handed > 2 * (int64_t(k.count) + s.consumed) + LZW_TABLE)
                return;
            while (sp > 0 && !unpack_full(k))
                rle90_out(k, lzw_stack[--sp]);
        }
        if (r.free < LZW_TABLE) {
            lzw_prefix[r.free] = uint16_t(old);
            lzw_suffix[r.free] = fin;
            if (++r.free > r.maxcode)
                r.end = 0;
        }
        old = incode;
    }
}

unpack_sink uncrunch(unpack_state& s, unpack_sink k)
{
    const int first = unpack_getc(s, k);
    if (first != 12) {
        unpack_store(s, k);
        fatal(img_addr(P_msg_bad_crunch), {first});
    }
    for (int i = 0; i < LZW_TABLE; i++) {
        lzw_prefix[i] = 0;
        lzw_suffix[i] = uint8_t(i);
    }
    lzw_reader r{9, 511, 0, 257, 0, 0, 0};
    lzw_put(s, r);
    const int old = lzw_getcode(s, r, k);
    if (old < 0) {
        unpack_store(s, k);
        fatal("%s", {dos_img_text(img_addr(P_msg_crunch_empty))});
    }
    rle90_out(k, uint8_t(old));
    lzw_decode(s, k, r, old);
    lzw_put(s, r);
    return k;
}

}  // namespace

farptr load_packed_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = res_cache_find(name))
        return hit;
    host_file f = res_open(name);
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
    unpack_state s = unpack_fetch();
    unpack_sink k = unpack_fetch_sink(seg);
    switch (method) {
    case PES_STORED: k = unpack_bytes(s, k, false); break;
    case PES_RLE90: k = unpack_bytes(s, k, true); break;
    case PES_SQUEEZED: k = unsqueeze(s, k); break;
    case PES_CRUNCHED: k = uncrunch(s, k); break;
    default:
        f.reset();
        fatal(img_addr(P_msg_bad_method), {method});
    }
    in_file = nullptr;
    f.reset();
    unpack_store(s, k);
    if (k.count != k.limit)
        fatal(img_addr(P_msg_unpack_size), {uint16_t(k.count)});
    return far_make(seg, 0);
}

farptr load_archive(uint32_t name, uint16_t reserve)
{
    if (const farptr hit = res_cache_find(name))
        return hit;
    const farptr p = load_packed_archive(name, reserve);
    res_archive_settle(name, far_seg(p), uint32_t(img_get(P_unpack_limit)), img_addr(P_msg_archive_unreadable));
    return p;
}
