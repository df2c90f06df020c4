#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Pictures as 0xRRGGBB pixels, row by row, read from and written to PNG
// files through libpng. A picture of at most 256 colours is written with
// a palette (in the order the colours first appear, so the same picture
// always gives the same file), of fewer colours with fewer bits a pixel:
// the game's pictures then take a few kilobytes.

struct rgb_picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Writes the picture, making the file's folder when it is missing; false
// with the reason in error when it cannot.
bool png_write(const std::string& path, const rgb_picture& picture, std::string& error);
// The picture a PNG file holds, or nothing with the reason in error.
std::optional<rgb_picture> png_read(const std::string& path, std::string& error);
