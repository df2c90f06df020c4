/*
 * Turns bitplane bytes into one colour index per pixel and, as a separate step sharing no state
 * with the first, indices into 32-bit frame pixels, reporting on request whether the row changed.
 */
#include "compose_line.h"

#include <cstring>

void compose_line_decode(const uint8_t* const rows[], int np, int byte0, int byte1, uint8_t* out)
{
    const int n = byte1 - byte0;
    uint64_t acc[LINE_DECODE_BYTES / 8];
    // Plane 0 is read whatever np says, so np must be at least 1; byte1 - byte0 may be at most 81
    // to fit acc.
    const uint8_t* r0 = rows[0] + byte0;
    for (int b = 0; b < n; b++) acc[b] = line_spread.v[r0[b]];
    // one plane at a time keeps each pass a short loop of independent steps
    for (int p = 1; p < np; p++) {
        const uint8_t* r = rows[p] + byte0;
        for (int b = 0; b < n; b++) acc[b] |= line_spread.v[r[b]] << p;
    }
    // The table holds the leftmost pixel in the lowest byte, so this copy gives left-to-right
    // order on a little-endian host.
    std::memcpy(out, acc, 8 * size_t(n));
}

bool compose_line_put(uint32_t* row, const uint8_t* idx, bool hires, const uint32_t rgb[32], bool compare)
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
