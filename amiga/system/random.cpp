#include "random.h"

#include "ahost.h"
#include "var.h"

namespace {

// Where the beam of a 60 Hz display of 262 lines of 227 colour clocks would
// be at the host clock's time: line times 256 plus the clock in the line.
uint16_t beam_position()
{
    constexpr uint64_t FRAME_NS = 16666666, FRAME_CLOCKS = 59474, LINE_CLOCKS = 227;
    const uint64_t c = ahost_time_ns() % FRAME_NS * FRAME_CLOCKS / FRAME_NS;
    return uint16_t(c / LINE_CLOCKS * 256 + c % LINE_CLOCKS);
}

}  // namespace

uint16_t rand16()
{
    if (var_get(V_rand_seeded) == 0) {
        var_set(V_rand_seed, int16_t(beam_position()));
        var_set(V_rand_seeded, -1);
    }
    const uint32_t r = uint32_t(int32_t(var_get(V_rand_seed)) * 6907 + 130253) ^ beam_position();
    var_set(V_rand_seed, int16_t(uint16_t(r)));
    return uint16_t(r);
}
