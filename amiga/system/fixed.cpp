#include "fixed.h"

#include "var.h"

int16_t abs_w(int16_t v)
{
    return v < 0 ? int16_t(uint16_t(-uint32_t(uint16_t(v)))) : v;
}

int32_t ldiv_68k(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    // On magnitudes, so that the one quotient that does not fit wraps the
    // way the game's routine does.
    uint32_t ma = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
    uint32_t mb = b < 0 ? 0u - uint32_t(b) : uint32_t(b);
    uint32_t q = ma / mb;
    return (a < 0) != (b < 0) ? int32_t(0u - q) : int32_t(q);
}

int32_t abs_l(int32_t v)
{
    return v < 0 ? int32_t(0u - uint32_t(v)) : v;
}

uint16_t sin_deg(int32_t angle)
{
    const int d = int8_t(uint32_t(angle) >> 16);
    const uint32_t f = uint16_t(angle);
    // The second quadrant reads the table backwards, but still
    // interpolates toward the next entry up.
    const int i = d <= 90 ? d & 127 : (180 - d) & 255;
    const uint16_t t0 = uint16_t(var_get(V_sine_table, i));
    const uint16_t t1 = uint16_t(var_get(V_sine_table, i + 1));
    return uint16_t(t0 + ((uint16_t(t1 - t0) * f) >> 16));
}

uint16_t cos_deg(int16_t degrees)
{
    return uint16_t(var_get(V_sine_table, 90 - abs_w(degrees)));
}
