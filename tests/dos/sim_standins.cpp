/*
 * Input codes and random values come from two queues that a test fills beforehand and the
 * simulation empties from the front, while name-list lookups and buffer requests are only logged
 * for the test to inspect. All of it is shared state, so standin_reset must run between tests.
 */
#include "sim_standins.h"

#include "gfx_draw.h"
#include "input.h"
#include "res.h"

#include <deque>

namespace {

std::deque<uint16_t> codes;
std::deque<uint8_t> rands;
int rand_calls = 0;
std::vector<standin_find> finds;
std::vector<standin_buffer> buffers;

}  // namespace

void standin_reset()
{
    codes.clear();
    rands.clear();
    rand_calls = 0;
    finds.clear();
    buffers.clear();
}

void standin_codes(std::initializer_list<uint16_t> c) { codes.insert(codes.end(), c); }
void standin_code_repeat(uint16_t code, int n) { codes.insert(codes.end(), size_t(n), code); }
void standin_rand(std::initializer_list<uint8_t> v) { rands.insert(rands.end(), v); }
int standin_rand_calls() { return rand_calls; }
const std::vector<standin_find>& standin_finds() { return finds; }
const std::vector<standin_buffer>& standin_buffers() { return buffers; }

uint16_t input_poll_drive()
{
    if (codes.empty())
        return 0;
    const uint16_t c = codes.front();
    codes.pop_front();
    return c;
}

uint8_t rand8()
{
    // Counted before the empty check, so calls that get the default 0xFF count too.
    rand_calls++;
    if (rands.empty())
        return 0xFF;
    const uint8_t v = rands.front();
    rands.pop_front();
    return v;
}

void res_find_list(farptr archive, uint32_t names, uint16_t segment, uint16_t offset)
{
    finds.push_back({archive, names, segment, offset});
}

// Descriptors go high in segment 0x1000, each buffer's planes in a segment
// of its own.
farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint8_t planes)
{
    // The count so far places the buffer: number 0 has its descriptor at 0x4000 and planes at
    // segment 0x9000, number 1 at 0x4100 and 0x8800.
    const uint16_t n = uint16_t(buffers.size());
    const uint16_t desc = uint16_t(0x4000 + 0x100 * n);
    const uint32_t at = 0x10000 + desc;
    mem_wr16(at, 0);
    mem_wr16(at + 2, uint16_t(0x9000 - 0x800 * n));
    mem_wr16(at + 10, uint16_t(desc + 24));
    const farptr p = far_make(0x1000, desc);
    buffers.push_back({width, rows, planes, p});
    return p;
}
