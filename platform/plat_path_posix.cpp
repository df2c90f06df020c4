#include "plat_path.h"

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
