#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Every name the programs hold is UTF-8. A std::filesystem::path made
// straight from a std::string, or a name given to std::fopen, is read in
// the system's narrow code page instead, which on Windows is not UTF-8:
// names go to and come from the file system through these only.

// The path that UTF-8 text names.
std::filesystem::path plat_path(const std::string& utf8);
// A path as UTF-8 text.
std::string plat_utf8(const std::filesystem::path& path);
// std::fopen for a UTF-8 name.
std::FILE* plat_fopen(const std::string& utf8, const char* mode);
