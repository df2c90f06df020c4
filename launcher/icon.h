#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <array>

// The launcher's icon, drawn in code: a chequered flag on a pole.

// The sizes of the window's icon bundle, in this order.
inline constexpr std::array<int, 7> kAppIconSizes = {16, 20, 24, 32, 48, 64, 256};

// The 16 by 16 pattern, scaled to size by size with nearest-neighbour
// resampling; transparent where the pattern is.
wxImage DrawFlagImage(int size);
wxBitmap DrawFlagBitmap(int size);
wxIconBundle MakeAppIcons();
