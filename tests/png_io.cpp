/*
 * Converts between pixels in memory and PNG files through libpng's simplified png_image calls.
 * Writing tries palette_of first, which gives one index byte a pixel, and falls back to three
 * bytes a pixel when that fails; reading asks libpng for plain RGB whatever the file holds and
 * packs the bytes back into pixels. A failure on either side puts its reason in the caller's error
 * string.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace {

// The picture's colours in the order they first appear, and each pixel's
// index among them; false when there are more than 256.
bool palette_of(const rgb_picture& picture, std::vector<uint8_t>& colours, std::vector<uint8_t>& indices)
{
    // Keyed on the low 24 bits: 0xFF102030 and 0x00102030 count as one colour.
    std::map<uint32_t, uint8_t> index;
    indices.resize(picture.px.size());
    for (size_t i = 0; i < picture.px.size(); i++) {
        const uint32_t c = picture.px[i] & 0xFFFFFF;
        auto found = index.find(c);
        if (found == index.end()) {
            if (index.size() == 256) return false;
            // The size is taken before the insertion, so the first colour gets 0 and the 256th
            // gets 255; colour k has its bytes at 3 * k in colours.
            found = index.emplace(c, uint8_t(index.size())).first;
            colours.insert(colours.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        indices[i] = found->second;
    }
    return true;
}

}  // namespace

bool png_write(const std::string& path, const rgb_picture& picture, std::string& error)
{
    // The signs are checked before the casts, where a negative size would turn huge.
    if (picture.w <= 0 || picture.h <= 0 || picture.px.size() != size_t(picture.w) * size_t(picture.h)) {
        error = "no picture to write to " + path;
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.w);
    image.height = png_uint_32(picture.h);
    std::vector<uint8_t> colours, data;
    int written;
    if (palette_of(picture, colours, data)) {
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = png_uint_32(colours.size() / 3);
        written = png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, colours.data());
    } else {
        image.format = PNG_FORMAT_RGB;
        // palette_of has left indices in here before giving up.
        data.clear();
        for (uint32_t c : picture.px) data.insert(data.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        written = png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr);
    }
    if (written == 0) {
        error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<rgb_picture> png_read(const std::string& path, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    // A reference is a screen of the game; anything far larger is not one.
    if (uint64_t(image.width) * image.height > 4096 * 4096) {
        // The product is taken in 64 bits, so 65536 x 65536 does not wrap to 0 and pass; 4096 x
        // 4096 itself is still read.
        error = path + " is too large for a picture of the game";
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which counts bytes by the format: 2 x 2 pixels need 12.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> data(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, data.data(), 0, nullptr) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    rgb_picture picture;
    picture.w = int(image.width);
    picture.h = int(image.height);
    picture.px.resize(size_t(picture.w) * size_t(picture.h));
    for (size_t i = 0; i < picture.px.size(); i++)
        picture.px[i] = uint32_t(data[3 * i]) << 16 | uint32_t(data[3 * i + 1]) << 8 | data[3 * i + 2];
    return picture;
}
