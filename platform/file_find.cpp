#include "file_find.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Names are UTF-8. Windows would read a narrow name in its ANSI code page,
// which loses every character outside it.
static fs::path to_path(const std::string& utf8)
{
#ifdef _WIN32
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(utf8);
#endif
}

static std::string from_path(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

bool plat_is_bare_name(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("/\\:") == std::string::npos;
}

static bool equal_nocase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string plat_find_file(const std::string& dir, const std::string& name)
{
    if (!plat_is_bare_name(name))
        return {};
    std::error_code ec;
    const std::string exact = dir + "/" + name;
    if (fs::exists(to_path(exact), ec))
        return exact;
    std::string best;
    for (fs::directory_iterator it(to_path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = from_path(it->path().filename());
        if (equal_nocase(entry, name) && (best.empty() || entry < best))
            best = entry;
    }
    return best.empty() ? std::string() : dir + "/" + best;
}
