/*
 * Carries the flag from packed pixels to an image, a bitmap and an icon bundle, each function
 * building on the one before.
 */
#include "icon.h"

#include <wx/icon.h>

#include "plat_flag.h"

wxImage DrawFlagImage(int size)
{
    const std::vector<uint32_t> flag = plat_flag_draw(size);
    wxImage image(size, size, false);
    // The image starts uncleared, so the loop has to write every pixel.
    image.InitAlpha();
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const uint32_t p = flag[size_t(y) * size_t(size) + size_t(x)];
            // Alpha sits in the top byte, then red, green and blue: 0xFF102030 is opaque with
            // colour 16, 32, 48.
            image.SetRGB(x, y, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            image.SetAlpha(x, y, p >> 24);
        }
    return image;
}

wxBitmap DrawFlagBitmap(int size)
{
    return wxBitmap(DrawFlagImage(size));
}

wxIconBundle MakeAppIcons()
{
    wxIconBundle icons;
    for (int size : kAppIconSizes) {
        wxIcon icon;
        icon.CopyFromBitmap(DrawFlagBitmap(size));
        icons.AddIcon(icon);
    }
    return icons;
}
