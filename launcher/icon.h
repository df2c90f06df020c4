#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "plat_flag.h"

// The launcher's icon, the flag every program shows (plat_flag.h), as wx
// images, bitmaps and icons.

// The sizes of the window's icon bundle, in this order: those of the
// program file's icon.
inline constexpr auto& kAppIconSizes = plat_flag_icon_sizes;

// The flag at size by size, transparent where the pattern is.
wxImage DrawFlagImage(int size);
wxBitmap DrawFlagBitmap(int size);
wxIconBundle MakeAppIcons();
