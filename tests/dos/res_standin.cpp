/*
 * Serves memory as a stack growing down from paragraph 0xA000: buf_alloc pushes a block, buf_free
 * accepts only the newest, and fatal throws its formatted message.
 */
#include "res_standin.h"

#include "gfx_res.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {
struct block {
    uint16_t seg, paragraphs;
};
std::vector<block> blocks;
uint16_t bottom = 0xA000;
}  // namespace

void res_standin_reset()
{
    blocks.clear();
    bottom = 0xA000;
}

unsigned res_standin_bottom() { return bottom; }

uint16_t buf_alloc(uint16_t paragraphs)
{
    bottom = uint16_t(bottom - paragraphs);
    blocks.push_back({bottom, paragraphs});
    return bottom;
}

void buf_free(uint16_t segment)
{
    if (blocks.empty() || blocks.back().seg != segment)
        throw std::logic_error("buffer freed out of order");
    // The freed block's end is the bottom before it: 0x9F00 with 0x100 paragraphs gives 0xA000
    // again.
    bottom = uint16_t(segment + blocks.back().paragraphs);
    blocks.pop_back();
}

void fatal(const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    throw res_standin_fatal{text};
}
