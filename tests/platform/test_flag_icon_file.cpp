// The program files' icon kept in the tree (platform/windows/flag.ico) is
// the flag the programs draw, at each of its icon sizes, as PNG images.

#include "fixture_files.h"
#include "plat_flag.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

unsigned get16(const bytes& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }

uint32_t get32(const bytes& b, size_t at) { return get16(b, at) | uint32_t(get16(b, at + 2)) << 16; }

// A PNG image's pixels as 0xAARRGGBB, row by row, with its size.
struct argb_image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

std::optional<argb_image> decode_png(const uint8_t* data, size_t length)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length))
        return std::nullopt;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian words
    std::vector<uint32_t> px(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return argb_image{int(image.width), int(image.height), px};
}

}  // namespace

TEST(FlagIconFile, HoldsTheDrawnFlagAtEverySizeAsPng)
{
    const bytes file = read_file(VK_SOURCE_DIR "/platform/windows/flag.ico");
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(get16(file, 0), 0u);
    EXPECT_EQ(get16(file, 2), 1u);  // an icon, not a cursor
    ASSERT_EQ(get16(file, 4), plat_flag_icon_sizes.size());
    for (size_t i = 0; i < plat_flag_icon_sizes.size(); i++) {
        const int size = plat_flag_icon_sizes[i];
        SCOPED_TRACE(size);
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(file.at(entry), size & 0xFF);  // 256 is written 0
        EXPECT_EQ(file.at(entry + 1), size & 0xFF);
        EXPECT_EQ(get16(file, entry + 6), 32u);
        const uint32_t length = get32(file, entry + 8), offset = get32(file, entry + 12);
        ASSERT_LE(size_t(offset) + length, file.size());
        // A PNG image, not a bitmap.
        ASSERT_EQ(std::string(file.begin() + offset + 1, file.begin() + offset + 4), "PNG");
        const std::optional<argb_image> image = decode_png(file.data() + offset, length);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->w, size);
        ASSERT_EQ(image->h, size);
        EXPECT_EQ(image->px, plat_flag_draw(size));
    }
}
