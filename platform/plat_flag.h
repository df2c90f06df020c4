#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The programs' icon, drawn in code: a chequered flag on a pole. Every
// program shows it: the launcher's windows, each game's window and the
// icon in the program files. It needs nothing of SDL or wx.

// The sizes the program files' icon holds, in this order, which are also
// the sizes of the launcher's window icons.
inline constexpr std::array<int, 7> plat_flag_icon_sizes = {16, 20, 24, 32, 48, 64, 256};

// The flag at size by size pixels, row by row from the top, each pixel
// 0xAARRGGBB: the 16 by 16 pattern scaled with nearest-neighbour
// resampling (each pixel takes the pattern pixel its centre falls on).
// Where the pattern is clear the pixel is 0. Empty for a size below 1.
std::vector<uint32_t> plat_flag_draw(int size);
