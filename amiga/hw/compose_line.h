#pragma once

#include <cstdint>

// The two per-line steps of composition.

inline constexpr int LINE_LOWRES = 320, LINE_HIRES = 640;
// Room for the decoded bytes of a line: a hires line starting inside a
// byte spans 81 bytes.
inline constexpr int LINE_DECODE_BYTES = 8 * 81;
// Decoding from the byte that holds a line's first column starts up to
// seven columns before it, and ends up to seven after its last.
inline constexpr int LINE_BEFORE = 8, LINE_AFTER = 8;

// Each bit of a byte spread into its own byte, bit 7 first: eight pixels
// of one plane at a time.
struct spread_table {
    uint64_t v[256];
    constexpr spread_table() : v()
    {
        for (int b = 0; b < 256; b++)
            for (int i = 0; i < 8; i++)
                if (b & (0x80 >> i)) v[b] |= uint64_t(1) << (8 * i);
    }
};
inline constexpr spread_table line_spread;

// Pixel indices of plane bytes byte0 to byte1 of np planes' rows: eight
// bytes out per byte in, bit p from plane p, the leftmost pixel first.
void compose_line_decode(const uint8_t* const rows[], int np, int byte0, int byte1, uint8_t* out);

// Colours of 320 low-resolution (each two frame pixels wide) or 640
// high-resolution indices, by their low five bits, into a frame row. With
// compare, returns whether any pixel differs from what the row held; else
// false.
bool compose_line_put(uint32_t* row, const uint8_t* idx, bool hires, const uint32_t rgb[32], bool compare);
