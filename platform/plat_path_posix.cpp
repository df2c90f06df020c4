#include "plat_path.h"

#include <cerrno>
#include <cstring>

std::filesystem::path plat_path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string plat_utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* plat_fopen(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

// A folder given with a last "/" keeps it: "Game/" names "Game//VKEGA.EXE",
// as the programs have always said.
std::string plat_join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

std::string plat_native(const std::string& path) { return path; }

std::string plat_error_text(unsigned long code) { return std::strerror(int(code)); }

std::string plat_file_error() { return plat_error_text(unsigned(errno)); }
