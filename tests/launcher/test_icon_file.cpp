// The Windows file icon kept in the tree (platform/windows/flag.ico) is the
// flag the launcher draws, at every size of the window's icons.

#include "icon.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include "fixture_files.h"

namespace {

unsigned Get16(const bytes& b, size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8);
}

uint32_t Get32(const bytes& b, size_t at)
{
    return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

}  // namespace

TEST(LauncherIconFile, HoldsTheDrawnFlagAtEverySizeAsPng)
{
    wxInitializer wx;
    wxImage::AddHandler(new wxPNGHandler);
    const bytes file = read_file(VK_SOURCE_DIR "/platform/windows/flag.ico");
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(Get16(file, 0), 0u);
    EXPECT_EQ(Get16(file, 2), 1u);  // an icon, not a cursor
    ASSERT_EQ(Get16(file, 4), kAppIconSizes.size());
    for (size_t i = 0; i < kAppIconSizes.size(); i++) {
        const int size = kAppIconSizes[i];
        SCOPED_TRACE(size);
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(file.at(entry), size & 0xFF);
        EXPECT_EQ(file.at(entry + 1), size & 0xFF);
        EXPECT_EQ(Get16(file, entry + 6), 32u);
        const uint32_t length = Get32(file, entry + 8), offset = Get32(file, entry + 12);
        ASSERT_LE(size_t(offset) + length, file.size());
        // A PNG image, not a bitmap.
        ASSERT_EQ(std::string(file.begin() + offset + 1, file.begin() + offset + 4), "PNG");
        wxMemoryInputStream stream(file.data() + offset, length);
        wxImage image;
        ASSERT_TRUE(image.LoadFile(stream, wxBITMAP_TYPE_PNG));
        const wxImage want = DrawFlagImage(size);
        ASSERT_EQ(image.GetSize(), want.GetSize());
        ASSERT_TRUE(image.HasAlpha());
        int wrong = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const bool clear = want.GetAlpha(x, y) == 0;
                // Where the flag is transparent, colour does not count.
                if (image.GetAlpha(x, y) != want.GetAlpha(x, y) ||
                    (!clear && (image.GetRed(x, y) != want.GetRed(x, y) || image.GetGreen(x, y) != want.GetGreen(x, y) ||
                                image.GetBlue(x, y) != want.GetBlue(x, y))))
                    wrong++;
            }
        EXPECT_EQ(wrong, 0);
    }
}
