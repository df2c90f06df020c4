#include "file_find.h"
#include "plat_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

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
    // Always by the folder's listing, never by opening the name as given:
    // a file system that ignores case would find the file under the name
    // asked for, and messages and replacing saves would then give it
    // another name than the one it has.
    std::error_code ec;
    std::string best;
    for (fs::directory_iterator it(plat_path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = plat_utf8(it->path().filename());
        if (entry == name)
            return plat_join(dir, entry);
        if (equal_nocase(entry, name) && (best.empty() || entry < best))
            best = entry;
    }
    return best.empty() ? std::string() : plat_join(dir, best);
}
