/*
 * Scans lines, numbers and strings in 68000 memory byte by byte, with the position held by the
 * caller.
 */
#include "textscan.h"

#include "amem.h"

uint32_t skip_line(uint32_t pos)
{
    for (;;) {
        const uint8_t c = amem_rd8(pos);
        if (c == 0) return pos;
        pos++;
        if (c == '\n') return pos;
    }
}

bool amem_scan_decimal(uint32_t& pos, int32_t& value)
{
    // Working on a copy leaves pos untouched on failure.
    uint32_t p = pos;
    while (text_blank(amem_rd8(p)))
        p++;
    const uint8_t sign = amem_rd8(p);
    if (sign == '-' || sign == '+') p++;
    uint8_t c = amem_rd8(p);
    if (c < '0' || c > '9') return false;
    uint32_t v = 0;
    for (; c >= '0' && c <= '9'; c = amem_rd8(++p))
        v = v * 10 + uint32_t(c - '0');
    // Negating the unsigned value lets -2147483648 through without signed overflow.
    value = int32_t(sign == '-' ? 0u - v : v);
    pos = p;
    return true;
}

int amem_scan_ints(uint32_t pos, int16_t* out, int count)
{
    if (pos == 0 || count <= 0) return 0;
    int n = 0;
    for (int32_t v; n < count && amem_scan_decimal(pos, v);)
        out[n++] = int16_t(v);
    return n;
}

void amem_cstr(uint32_t addr, char* out, size_t size)
{
    if (size == 0) return;
    size_t n = 0;
    // The size test precedes the read: size 4 takes three bytes of HELLO and never reads the
    // fourth.
    if (addr != 0)
        for (uint8_t c; n + 1 < size && (c = amem_rd8(addr + uint32_t(n))) != 0; n++)
            out[n] = char(c);
    out[n] = 0;
}
