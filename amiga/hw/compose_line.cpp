#include "compose_line.h"

#include <cstring>

namespace {

void decode_portable(const uint8_t* const rows[], int np, int byte0, int byte1, uint8_t* out)
{
    const int n = byte1 - byte0;
    uint64_t acc[LINE_DECODE_BYTES / 8];
    const uint8_t* r0 = rows[0] + byte0;
    for (int b = 0; b < n; b++) acc[b] = line_spread.v[r0[b]];
    // one plane at a time keeps each pass a short loop of independent steps
    for (int p = 1; p < np; p++) {
        const uint8_t* r = rows[p] + byte0;
        for (int b = 0; b < n; b++) acc[b] |= line_spread.v[r[b]] << p;
    }
    std::memcpy(out, acc, 8 * size_t(n));
}

bool put_portable(uint32_t* row, const uint8_t* idx, bool hires, const uint32_t rgb[32], bool compare)
{
    uint64_t diff = 0;
    if (hires) {
        if (compare)
            for (int i = 0; i < LINE_HIRES; i++) diff |= row[i] ^ rgb[idx[i] & 31];
        for (int i = 0; i < LINE_HIRES; i++) row[i] = rgb[idx[i] & 31];
        return diff != 0;
    }
    // a low-resolution pixel is two frame pixels: one 64-bit store
    uint64_t twice[32];
    for (int i = 0; i < 32; i++) twice[i] = uint64_t(rgb[i]) << 32 | rgb[i];
    for (int j = 0; j < LINE_LOWRES; j++) {
        const uint64_t c = twice[idx[j] & 31];
        if (compare) {
            uint64_t old;
            std::memcpy(&old, row + 2 * j, 8);
            diff |= old ^ c;
        }
        std::memcpy(row + 2 * j, &c, 8);
    }
    return diff != 0;
}

}  // namespace

#if defined(__x86_64__)
#include "plat_vector.h"
PLAT_VECTOR_BEGIN
#include <immintrin.h>

namespace {

// Byte c * 8 + m of the permute takes plane 7 - m's byte of column c; the
// affine step's byte c * 8 + j picks pixel j of each.
struct alignas(64) transpose_table {
    uint8_t v[64], pick[64];
    constexpr transpose_table() : v(), pick()
    {
        for (int c = 0; c < 8; c++)
            for (int m = 0; m < 8; m++) {
                v[8 * c + m] = uint8_t(8 * (7 - m) + c);
                pick[8 * c + m] = uint8_t(0x80 >> m);
            }
    }
};
constexpr transpose_table matrix_order;

// Eight columns of bytes at a time, one byte of each plane: a byte
// permute turns the planes' rows of them into one 8 x 8 bit matrix per
// column, plane 7 first, and one affine step picks each pixel's bit out of
// every plane.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni"))) void decode_vector(const uint8_t* const rows[], int np,
                                                                               int byte0, int byte1, uint8_t* out)
{
    const __m512i transpose = _mm512_load_si512(matrix_order.v), pixel = _mm512_load_si512(matrix_order.pick);
    for (int b = byte0; b < byte1; b += 8) {
        // the last step reads only the bytes that are there
        const __mmask16 k = byte1 - b >= 8 ? 0xFF : __mmask16((1u << (byte1 - b)) - 1);
        __m128i q[8];
        q[0] = _mm_maskz_loadu_epi8(k, rows[0] + b);
        q[1] = np > 1 ? _mm_maskz_loadu_epi8(k, rows[1] + b) : _mm_setzero_si128();
        q[2] = np > 2 ? _mm_maskz_loadu_epi8(k, rows[2] + b) : _mm_setzero_si128();
        q[3] = np > 3 ? _mm_maskz_loadu_epi8(k, rows[3] + b) : _mm_setzero_si128();
        q[4] = np > 4 ? _mm_maskz_loadu_epi8(k, rows[4] + b) : _mm_setzero_si128();
        q[5] = np > 5 ? _mm_maskz_loadu_epi8(k, rows[5] + b) : _mm_setzero_si128();
        q[6] = np > 6 ? _mm_maskz_loadu_epi8(k, rows[6] + b) : _mm_setzero_si128();
        q[7] = np > 7 ? _mm_maskz_loadu_epi8(k, rows[7] + b) : _mm_setzero_si128();
        const __m256i q03 = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(q[0], q[1])),
                                                    _mm_unpacklo_epi64(q[2], q[3]), 1);
        const __m256i q47 = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(q[4], q[5])),
                                                    _mm_unpacklo_epi64(q[6], q[7]), 1);
        const __m512i planes = _mm512_inserti64x4(_mm512_castsi256_si512(q03), q47, 1);
        const __m512i matrix = _mm512_permutexvar_epi8(transpose, planes);
        _mm512_storeu_si512(out + 8 * (b - byte0), _mm512_gf2p8affine_epi64_epi8(pixel, matrix, 0));
    }
}

__attribute__((target("avx512f"))) inline void store16(uint32_t* at, __m512i c, bool compare, __m512i& diff)
{
    if (compare) diff = _mm512_or_si512(diff, _mm512_xor_si512(_mm512_loadu_si512(at), c));
    _mm512_storeu_si512(at, c);
}

// Sixteen indices at a time: one 32-entry permute gives their colours.
__attribute__((target("avx512f,avx512bw"))) bool put_vector(uint32_t* row, const uint8_t* idx, bool hires,
                                                           const uint32_t rgb[32], bool compare)
{
    const __m512i lo = _mm512_loadu_si512(rgb), hi = _mm512_loadu_si512(rgb + 16);
    __m512i diff = _mm512_setzero_si512();
    if (hires) {
        for (int i = 0; i < LINE_HIRES; i += 16) {
            const __m512i n = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx + i)));
            store16(row + i, _mm512_permutex2var_epi32(lo, n, hi), compare, diff);
        }
    } else {
        const __m512i first = _mm512_set_epi32(7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0);
        const __m512i second = _mm512_set_epi32(15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8);
        for (int j = 0; j < LINE_LOWRES; j += 16) {
            const __m512i n = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx + j)));
            const __m512i c = _mm512_permutex2var_epi32(lo, n, hi);
            store16(row + 2 * j, _mm512_permutexvar_epi32(first, c), compare, diff);
            store16(row + 2 * j + 16, _mm512_permutexvar_epi32(second, c), compare, diff);
        }
    }
    return _mm512_test_epi32_mask(diff, diff) != 0;
}

}  // namespace
PLAT_VECTOR_END

bool line_vector_ok()
{
    static const bool ok = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
    return ok;
}

#else

bool line_vector_ok() { return false; }

#endif

void line_decode(const uint8_t* const rows[], int np, int byte0, int byte1, uint8_t* out, bool vector)
{
#if defined(__x86_64__)
    if (vector && line_vector_ok()) {
        decode_vector(rows, np, byte0, byte1, out);
        return;
    }
#endif
    (void)vector;
    decode_portable(rows, np, byte0, byte1, out);
}

bool line_put(uint32_t* row, const uint8_t* idx, bool hires, const uint32_t rgb[32], bool compare, bool vector)
{
#if defined(__x86_64__)
    if (vector && line_vector_ok()) return put_vector(row, idx, hires, rgb, compare);
#endif
    (void)vector;
    return put_portable(row, idx, hires, rgb, compare);
}
