#pragma once

#include <string>
#include <vector>

// A recording stand-in for the archive lookup: entry i of any archive is
// the far pointer 0x4000:i, found for every name.
extern std::vector<std::string> res_names_found;
