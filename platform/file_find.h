#pragma once

#include <string>

// A name that comes from game data or from the player must be a bare file
// name: no folder separators, no drive, no "." or ".." part.
bool plat_is_bare_name(const std::string& name);

// Finds name in folder dir: the exact name first, then the entries that
// equal it without regard to ASCII case, of which the one that sorts first
// by byte value wins, so the result never depends on directory order.
// Returns the full path (plat_join), or an empty string when nothing
// matches or the name is not bare.
std::string plat_find_file(const std::string& dir, const std::string& name);
