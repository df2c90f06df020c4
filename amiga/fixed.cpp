#include "fixed.h"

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
