#include "plat_sharp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An output column's or row's two neighbours in the source and the share
// of the second, in 256ths (0 when both are the same source pixel).
struct tap {
    int a, b;
    uint32_t w;
};

int src_w = 0, src_h = 0, out_w = 0, out_h = 0;
std::vector<tap> cols, rows;
std::vector<uint32_t> last;
// Every source row scaled across (out_w pixels each), kept until the row
// changes: a changed row's neighbours are read again but need no work.
std::vector<uint32_t> wide;
std::vector<uint8_t> wide_ok;
// Each output column's share of its second neighbour four times over, one
// 16-bit lane for each byte of its pixel.
std::vector<uint16_t> col_share;
bool fresh = true;
// Whether the output is a whole multiple col_k of the source across, so that
// a row is each source pixel col_k times.
bool whole_columns = false;
int col_k = 1;

// Output sample centres mapped onto the n * k samples of the whole-multiple
// picture, whose sample i is source sample i / k.
std::vector<tap> taps(int n, int out)
{
    const int64_t k = std::max(1, out / n), up = int64_t(n) * k;
    std::vector<tap> t(static_cast<size_t>(out));
    for (int i = 0; i < out; i++) {
        const int64_t num = (2 * int64_t(i) + 1) * up - out, den = 2 * int64_t(out);
        int64_t i0 = 0, frac = 0;
        if (num > 0) {
            i0 = num / den;
            frac = (num % den) * 256 / den;
        }
        i0 = std::min(i0, up - 1);
        const int a = int(i0 / k), b = int(std::min(i0 + 1, up - 1) / k);
        t[size_t(i)] = {a, b, a == b ? 0u : uint32_t(frac)};
    }
    return t;
}

uint32_t mix(uint32_t a, uint32_t b, uint32_t w)
{
    if (w == 0) return a & 0xFFFFFF;
    const uint32_t rb = (((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t g = (((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
    return rb | g;
}

#if defined(__SSE2__)
// Four pixels of p and q mixed as mix does, where the processor has SSE2:
// each channel widened to 16 bits, whose weighted sum stays below 65536;
// wlo and whi hold the shares of q for the first two pixels and the last
// two, one lane a byte. The top bytes are what the shares make of them.
__m128i mix4(__m128i p, __m128i q, __m128i wlo, __m128i whi)
{
    const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_sub_epi16(whole, wlo)),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wlo)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_sub_epi16(whole, whi)),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), whi)),
                                      8);
    return _mm_packus_epi16(lo, hi);
}
#endif

// Two rows mixed by one share, four pixels at a time where it can.
void mix_row(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i share = _mm_set1_epi16(short(w));
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), mix4(p, q, share, share));
    }
#endif
    for (; x < n; x++) out[x] = mix(a[x], b[x], w);
}

// A source row across the output's columns, each mixed from its two
// neighbours by its own share, four at a time where it can.
void mix_across(const uint32_t* s, uint32_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    for (; x + 4 <= out_w; x += 4) {
        const tap* t = cols.data() + x;
        const __m128i p = _mm_set_epi32(int(s[t[3].a]), int(s[t[2].a]), int(s[t[1].a]), int(s[t[0].a]));
        const __m128i q = _mm_set_epi32(int(s[t[3].b]), int(s[t[2].b]), int(s[t[1].b]), int(s[t[0].b]));
        const __m128i* w = reinterpret_cast<const __m128i*>(col_share.data() + 4 * size_t(x));
        const __m128i mixed = mix4(p, q, _mm_loadu_si128(w), _mm_loadu_si128(w + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(mixed, colour));
    }
#endif
    for (; x < out_w; x++) out[x] = mix(s[cols[size_t(x)].a], s[cols[size_t(x)].b], cols[size_t(x)].w);
}

const uint32_t* scaled_across(const uint32_t* src, int r)
{
    uint32_t* line = wide.data() + size_t(r) * size_t(out_w);
    if (!wide_ok[size_t(r)]) {
        const uint32_t* s = src + size_t(r) * size_t(src_w);
        if (whole_columns) {
            uint32_t* out = line;
            for (int x = 0; x < src_w; x++, out += col_k) std::fill(out, out + col_k, s[x] & 0xFFFFFF);
        } else {
            mix_across(s, line);
        }
        wide_ok[size_t(r)] = 1;
    }
    return line;
}

// The first and last source rows that changed (hi < 0 when none did),
// each brought up to date in the copy of the last source.
void changed_span(const uint32_t* src, const uint8_t* changed, int* lo, int* hi)
{
    const size_t row_bytes = size_t(src_w) * 4;
    *lo = src_h, *hi = -1;
    for (int r = 0; r < src_h; r++) {
        const uint32_t* row = src + size_t(r) * size_t(src_w);
        uint32_t* kept = last.data() + size_t(r) * size_t(src_w);
        if (!fresh && (changed != nullptr ? changed[r] == 0 : std::memcmp(row, kept, row_bytes) == 0)) continue;
        *lo = std::min(*lo, r);
        *hi = r;
        std::memcpy(kept, row, row_bytes);
        wide_ok[size_t(r)] = 0;
    }
}

}  // namespace

void plat_sharp_setup(int sw, int sh, int ow, int oh)
{
    src_w = std::max(1, sw), src_h = std::max(1, sh), out_w = std::max(1, ow), out_h = std::max(1, oh);
    cols = taps(src_w, out_w);
    col_k = out_w / src_w;
    whole_columns = col_k >= 1 && col_k * src_w == out_w;
    col_share.resize(4 * size_t(out_w));
    for (size_t x = 0; x < cols.size(); x++) std::fill_n(col_share.begin() + long(4 * x), 4, uint16_t(cols[x].w));
    rows = taps(src_h, out_h);
    last.assign(size_t(src_w) * size_t(src_h), 0);
    wide.assign(size_t(src_h) * size_t(out_w), 0);
    wide_ok.assign(size_t(src_h), 0);
    fresh = true;
}

bool plat_sharp_scale(const uint32_t* src, const uint8_t* changed, uint32_t* picture, int pitch, int* first, int* count)
{
    int lo = 0, hi = -1;
    changed_span(src, changed, &lo, &hi);
    if (hi < 0) return false;
    // told which rows changed, an output row reading none of them is left
    const bool every = fresh || changed == nullptr;
    fresh = false;
    // the output rows that read a changed row: their neighbours rise with y.
    // An output of fewer rows than the source reads only some of them, and
    // may read none of those that changed.
    int y0 = 0;
    while (y0 < out_h && rows[size_t(y0)].b < lo) y0++;
    if (y0 == out_h) return false;
    int y1 = y0;
    while (y1 + 1 < out_h && rows[size_t(y1 + 1)].a <= hi) y1++;
    for (int y = y0; y <= y1; y++) {
        const tap& t = rows[size_t(y)];
        if (!every && changed[t.a] == 0 && changed[t.b] == 0) continue;
        uint32_t* out = picture + size_t(y) * size_t(pitch);
        const uint32_t* a = scaled_across(src, t.a);
        if (t.w == 0) {
            std::memcpy(out, a, size_t(out_w) * 4);
            continue;
        }
        mix_row(a, scaled_across(src, t.b), t.w, out, out_w);
    }
    *first = y0;
    *count = y1 - y0 + 1;
    return true;
}

void plat_sharp_release()
{
    for (auto* v : {&cols, &rows}) v->clear(), v->shrink_to_fit();
    for (auto* v : {&last, &wide}) v->clear(), v->shrink_to_fit();
    wide_ok.clear(), wide_ok.shrink_to_fit();
    col_share.clear(), col_share.shrink_to_fit();
    src_w = src_h = out_w = out_h = 0;
    fresh = true;
}
