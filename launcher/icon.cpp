#include "icon.h"

#include <wx/icon.h>

namespace {

constexpr int kPattern = 16;

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb kPoleDark = {96, 96, 96};
constexpr Rgb kPoleLight = {144, 144, 144};
constexpr Rgb kDark = {16, 16, 16};
constexpr Rgb kWhite = {255, 255, 255};

void Paint(wxImage& image, int x, int y, Rgb c)
{
    image.SetRGB(x, y, c.r, c.g, c.b);
    image.SetAlpha(x, y, 255);
}

wxImage FlagPattern()
{
    wxImage image(kPattern, kPattern, true);
    image.InitAlpha();
    for (int y = 0; y < kPattern; y++)
        for (int x = 0; x < kPattern; x++)
            image.SetAlpha(x, y, 0);
    for (int y = 0; y < kPattern; y++) {
        Paint(image, 2, y, kPoleDark);
        Paint(image, 3, y, kPoleLight);
    }
    for (int x = 4; x < kPattern; x++) {
        Paint(image, x, 1, kDark);
        Paint(image, x, 10, kDark);
    }
    for (int y = 2; y <= 9; y++) {
        Paint(image, 4, y, kDark);
        Paint(image, 15, y, kDark);
        for (int x = 5; x <= 14; x++) {
            const int c = (x - 5) / 2, r = (y - 2) / 2;
            Paint(image, x, y, (c + r) % 2 == 0 ? kDark : kWhite);
        }
    }
    return image;
}

}  // namespace

wxImage DrawFlagImage(int size)
{
    // wxIMAGE_QUALITY_NORMAL is the library's nearest-neighbour scaling:
    // every target pixel takes the pattern pixel it falls on.
    return FlagPattern().Scale(size, size, wxIMAGE_QUALITY_NORMAL);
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
