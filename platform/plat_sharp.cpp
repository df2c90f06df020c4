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
// Source rows scaled across, by row parity: an output row needs two
// neighbouring rows at most.
std::vector<uint32_t> wide[2];
int wide_row[2] = {-1, -1};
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

// Four pixels at a time where the processor has SSE2: each channel
// widened to 16 bits, whose weighted sum stays below 65536.
void mix_row(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(short(256 - w)), wb = _mm_set1_epi16(short(w));
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wb)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wb)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; x++) out[x] = mix(a[x], b[x], w);
}

const uint32_t* scaled_across(const uint32_t* src, int r)
{
    std::vector<uint32_t>& line = wide[r & 1];
    if (wide_row[r & 1] != r) {
        const uint32_t* s = src + size_t(r) * size_t(src_w);
        if (whole_columns) {
            uint32_t* out = line.data();
            for (int x = 0; x < src_w; x++, out += col_k) std::fill(out, out + col_k, s[x] & 0xFFFFFF);
        } else {
            for (int x = 0; x < out_w; x++) {
                const tap& t = cols[size_t(x)];
                line[size_t(x)] = mix(s[t.a], s[t.b], t.w);
            }
        }
        wide_row[r & 1] = r;
    }
    return line.data();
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
    }
}

}  // namespace

void sharp_setup(int sw, int sh, int ow, int oh)
{
    src_w = std::max(1, sw), src_h = std::max(1, sh), out_w = std::max(1, ow), out_h = std::max(1, oh);
    cols = taps(src_w, out_w);
    col_k = out_w / src_w;
    whole_columns = col_k >= 1 && col_k * src_w == out_w;
    rows = taps(src_h, out_h);
    last.assign(size_t(src_w) * size_t(src_h), 0);
    for (std::vector<uint32_t>& line : wide) line.assign(size_t(out_w), 0);
    fresh = true;
}

bool sharp_scale(const uint32_t* src, const uint8_t* changed, uint32_t* picture, int pitch, int* first, int* count)
{
    int lo = 0, hi = -1;
    changed_span(src, changed, &lo, &hi);
    if (hi < 0) return false;
    // told which rows changed, an output row reading none of them is left
    const bool every = fresh || changed == nullptr;
    fresh = false;
    wide_row[0] = wide_row[1] = -1;
    // the output rows that read a changed row: their neighbours rise with y
    int y0 = 0;
    while (rows[size_t(y0)].b < lo) y0++;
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

void sharp_release()
{
    cols.clear(), rows.clear(), last.clear();
    for (std::vector<uint32_t>& line : wide) line.clear();
    cols.shrink_to_fit(), rows.shrink_to_fit(), last.shrink_to_fit();
    for (std::vector<uint32_t>& line : wide) line.shrink_to_fit();
    wide_row[0] = wide_row[1] = -1;
    src_w = src_h = out_w = out_h = 0;
    fresh = true;
}
