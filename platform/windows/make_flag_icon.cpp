// Writes the programs' file icon for Windows (platform/windows/flag.ico):
// the flag of plat_flag.h at each of its icon sizes, as a 32-bit PNG
// image. The resource compiler only copies the file; it is made here and
// kept in the tree.
//
//   vk-make-flag-icon <file>

#include "plat_flag.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The flag at size as a PNG file's bytes; empty when libpng cannot make it.
std::string flag_png(int size)
{
    std::vector<uint8_t> rgba;
    for (uint32_t p : plat_flag_draw(size))
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr))
        return {};
    std::string bytes(length, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, rgba.data(), 0, nullptr))
        return {};
    bytes.resize(length);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vk-make-flag-icon <file>\n");
        return 2;
    }
    std::vector<std::string> images;
    for (int size : plat_flag_icon_sizes) {
        images.push_back(flag_png(size));
        if (images.back().empty()) {
            std::fprintf(stderr, "vk-make-flag-icon: cannot make the %d pixel image\n", size);
            return 1;
        }
    }

    // ICONDIR, then one ICONDIRENTRY an image (a size of 256 is written 0),
    // then the images.
    std::string file;
    put16(file, 0);
    put16(file, 1);
    put16(file, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const int size = plat_flag_icon_sizes[i];
        file += char(size & 0xFF);
        file += char(size & 0xFF);
        file += '\0';  // no palette
        file += '\0';
        put16(file, 1);   // planes
        put16(file, 32);  // bits a pixel
        put32(file, uint32_t(images[i].size()));
        put32(file, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& image : images)
        file += image;

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "vk-make-flag-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
