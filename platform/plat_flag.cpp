#include "plat_flag.h"

#include <cstddef>

namespace {

constexpr int pattern_size = 16;
constexpr uint32_t pole_dark = 0xFF606060, pole_light = 0xFF909090;
constexpr uint32_t dark = 0xFF101010, white = 0xFFFFFFFF;

// The 16 by 16 pattern's pixel at x, y: the pole's two greys down the
// whole height, then the flag's dark border around a field of 2 by 2
// squares, dark where the square's column and row add up to an even
// number (so the top-left square is dark).
uint32_t pattern_at(int x, int y)
{
    if (x == 2)
        return pole_dark;
    if (x == 3)
        return pole_light;
    if (x < 4 || y < 1 || y > 10)
        return 0;
    if (y == 1 || y == 10 || x == 4 || x == 15)
        return dark;
    const int c = (x - 5) / 2, r = (y - 2) / 2;
    return (c + r) % 2 == 0 ? dark : white;
}

// The pattern's row or column that the centre of pixel i of size falls on.
int pattern_index(int i, int size) { return (2 * i + 1) * pattern_size / (2 * size); }

}  // namespace

std::vector<uint32_t> plat_flag_draw(int size)
{
    std::vector<uint32_t> pixels;
    if (size < 1)
        return pixels;
    pixels.reserve(size_t(size) * size_t(size));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            pixels.push_back(pattern_at(pattern_index(x, size), pattern_index(y, size)));
    return pixels;
}
