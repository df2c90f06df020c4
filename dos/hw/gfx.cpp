// The adapter's registers, its mode sets, the palette and the conversion of
// the four planes into the host's colour words.

#include "gfx.h"

#include "host.h"
#include "place.h"

#include <cstring>

ega_adapter ega;

uint32_t ega_colour(uint8_t value)
{
    const uint32_t lo = value & 0x10 ? 0x55 : 0x00;
    uint32_t r = (value & 4 ? 0xAA : 0x00) + lo;
    uint32_t g = (value & 2 ? 0xAA : 0x00) + lo;
    const uint32_t b = (value & 1 ? 0xAA : 0x00) + lo;
    if ((value & 0x17) == 0x06) {  // brown, not dark yellow
        r = 0xAA;
        g = 0x55;
    }
    return (r << 16) | (g << 8) | b;
}

void gfx_set_palette(uint16_t table)
{
    for (int i = 0; i < 16; ++i)
        ega.palette[i] = mem_rd8(img_ds(uint16_t(table + i)));
    ega.overscan = mem_rd8(img_ds(uint16_t(table + 16)));
    ega.dirty = 1;
}

static void load_default_palette() { gfx_set_palette(img_off(P_default_palette)); }

static void clear_planes() { std::memset(ega.planes, 0, sizeof ega.planes); }

static void plain_registers()
{
    ega.map_mask = 15;
    ega.set_reset = 0;
    ega.enable_set_reset = 0;
    ega.rotate_function = 0;
    ega.read_map = 0;
    ega.mode = 0;
    ega.bit_mask = 0xFF;
}

void gfx_init()
{
    clear_planes();
    plain_registers();
    std::memset(ega.latch, 0, sizeof ega.latch);
    load_default_palette();
    host_set_frame_source(gfx_compose, 320, 200);
}

// What the BIOS does when it sets a graphics mode: clear the page through
// the adapter, note the display in the equipment word, then clear all of
// video memory and leave the registers in their plain state.
static void bios_mode_set()
{
    ega.map_mask = 15;
    ega.enable_set_reset = 0;
    ega.rotate_function = 0;
    ega.mode = 2;
    ega.bit_mask = 0xFF;
    for (int o = 0; o < EGA_PAGE; ++o)
        ega_write(uint16_t(o), 0);
    img_set(P_bios_equipment_word, uint16_t((img_get(P_bios_equipment_word) & ~0x30) | 0x10));
    clear_planes();
    plain_registers();
}

void gfx_init_ega()
{
    bios_mode_set();
    load_default_palette();
}

void gfx_shutdown()
{
    bios_mode_set();
    ega.dirty = 1;
}

// Bit k of a plane byte spread to nibble 7 - k: the eight pixels of a byte
// as nibbles, the leftmost pixel lowest. A plane's contribution is this
// shifted by its plane number, so one table serves all four.
static constexpr struct spread_table {
    uint32_t v[256];
    constexpr spread_table() : v()
    {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                if (b & (0x80 >> k))
                    v[b] |= uint32_t(1) << (4 * k);
    }
} spread;

static void expand_portable(uint32_t* frame, const uint32_t colour[16])
{
    // Two neighbouring pixels' colours by the byte of their two nibbles.
    uint64_t pair[256];
    for (int i = 0; i < 256; ++i)
        pair[i] = colour[i & 15] | (uint64_t(colour[i >> 4]) << 32);
    const uint8_t* p0 = ega.planes[0];
    const uint8_t* p1 = ega.planes[1];
    const uint8_t* p2 = ega.planes[2];
    const uint8_t* p3 = ega.planes[3];
    for (int o = 0; o < EGA_PAGE; ++o) {
        const uint32_t idx = spread.v[p0[o]] | (spread.v[p1[o]] << 1) | (spread.v[p2[o]] << 2) |
                             (spread.v[p3[o]] << 3);
        const uint64_t px[4] = {pair[idx & 0xFF], pair[(idx >> 8) & 0xFF], pair[(idx >> 16) & 0xFF],
                                pair[idx >> 24]};
        std::memcpy(frame + 8 * o, px, sizeof px);
    }
}

#if defined(__x86_64__)
#include "plat_vector.h"
PLAT_VECTOR_BEGIN
#include <immintrin.h>
#define VK_EXPAND_VECTOR 1

__attribute__((target("avx2"))) static inline __m256i broadcast16(const uint8_t* t)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

// The same conversion 32 bytes at a time. A plane's nibble picks, through a
// 16-byte shuffle table, the plane's bits of two of its pixels placed in the
// two nibbles of a byte; the four planes' picks ORed together and
// interleaved give each byte's eight pixel indices in order, and one
// 16-entry permute per 16 pixels turns indices into colour words. The
// shuffles work within each 16-byte half, so the two halves hold bytes 16
// apart and are stored apart.
__attribute__((target("avx2,avx512f"))) static void expand_vector(uint32_t* frame, const uint32_t colour[16])
{
    // pair_tab[p][h]: for a nibble n of plane p, the plane bits of its pixels
    // 2h and 2h + 1 (leftmost first) as bit p of the low and high nibble.
    alignas(16) uint8_t pair_tab[4][2][16];
    for (int p = 0; p < 4; ++p)
        for (int h = 0; h < 2; ++h)
            for (int n = 0; n < 16; ++n) {
                const int left = (n >> (3 - 2 * h)) & 1, right = (n >> (2 - 2 * h)) & 1;
                pair_tab[p][h][n] = uint8_t((left << p) | (right << (p + 4)));
            }
    __m256i tab[4][2];
    for (int p = 0; p < 4; ++p)
        for (int h = 0; h < 2; ++h)
            tab[p][h] = broadcast16(pair_tab[p][h]);
    const __m512i pal = _mm512_loadu_si512(colour);
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();

    static_assert(EGA_PAGE % 32 == 0);
    for (int o = 0; o < EGA_PAGE; o += 32) {
        // q[j]: for each of the 32 bytes, pixels 2j and 2j + 1 as nibbles.
        __m256i q[4] = {zero, zero, zero, zero};
        for (int p = 0; p < 4; ++p) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ega.planes[p] + o));
            const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low4);
            const __m256i lo = _mm256_and_si256(v, low4);
            q[0] = _mm256_or_si256(q[0], _mm256_shuffle_epi8(tab[p][0], hi));
            q[1] = _mm256_or_si256(q[1], _mm256_shuffle_epi8(tab[p][1], hi));
            q[2] = _mm256_or_si256(q[2], _mm256_shuffle_epi8(tab[p][0], lo));
            q[3] = _mm256_or_si256(q[3], _mm256_shuffle_epi8(tab[p][1], lo));
        }
        // Each byte's four pixel pairs side by side; packed[j] holds bytes
        // 4j to 4j + 3 of each half.
        const __m256i a_lo = _mm256_unpacklo_epi8(q[0], q[1]), a_hi = _mm256_unpackhi_epi8(q[0], q[1]);
        const __m256i b_lo = _mm256_unpacklo_epi8(q[2], q[3]), b_hi = _mm256_unpackhi_epi8(q[2], q[3]);
        const __m256i packed[4] = {_mm256_unpacklo_epi16(a_lo, b_lo), _mm256_unpackhi_epi16(a_lo, b_lo),
                                   _mm256_unpacklo_epi16(a_hi, b_hi), _mm256_unpackhi_epi16(a_hi, b_hi)};
        for (int j = 0; j < 4; ++j) {
            const __m256i lo = _mm256_and_si256(packed[j], low4);
            const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(packed[j], 4), low4);
            // One index byte a pixel: bytes 4j + 2k and the next of each half.
            const __m256i idx[2] = {_mm256_unpacklo_epi8(lo, hi), _mm256_unpackhi_epi8(lo, hi)};
            for (int k = 0; k < 2; ++k) {
                uint32_t* near = frame + 8 * (o + 4 * j + 2 * k);
                const __m128i halves[2] = {_mm256_castsi256_si128(idx[k]), _mm256_extracti128_si256(idx[k], 1)};
                _mm512_storeu_si512(near, _mm512_permutexvar_epi32(_mm512_cvtepu8_epi32(halves[0]), pal));
                _mm512_storeu_si512(near + 8 * 16,
                                    _mm512_permutexvar_epi32(_mm512_cvtepu8_epi32(halves[1]), pal));
            }
        }
    }
}
PLAT_VECTOR_END
#endif

void ega_expand(uint32_t* frame, const uint32_t colour[16], bool vector)
{
#ifdef VK_EXPAND_VECTOR
    static const bool have_vector = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2");
    if (vector && have_vector) {
        expand_vector(frame, colour);
        return;
    }
#endif
    (void)vector;
    expand_portable(frame, colour);
}

bool gfx_compose(uint32_t* frame)
{
    if (!ega.dirty)
        return false;
    ega.dirty = 0;
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = ega_colour(ega.palette[i]);
    ega_expand(frame, colour, true);
    return true;
}
