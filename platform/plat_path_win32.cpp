#include "plat_path.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

// The system's own conversions: bytes that are not UTF-8 (a damaged name
// read from game data) become U+FFFD, which names no file, where the
// library's conversions throw.
std::filesystem::path plat_path(const std::string& utf8)
{
    const int size = int(utf8.size());
    std::wstring wide(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), int(wide.size()));
    return wide;
}

std::string plat_utf8(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    const int size = int(wide.size());
    std::string text(size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), int(text.size()), nullptr, nullptr);
    return text;
}

std::FILE* plat_fopen(const std::string& utf8, const char* mode)
{
    // The mode is ASCII, so widening it byte by byte is exact.
    const std::string narrow = mode;
    const std::wstring wide_mode(narrow.begin(), narrow.end());
    const std::filesystem::path path = plat_path(utf8);
    std::FILE* f = _wfopen(path.c_str(), wide_mode.c_str());
    // Windows refuses a folder as it refuses a file it may not open; the
    // player is told what stands there instead, as on other systems.
    std::error_code ec;
    if (f == nullptr && errno == EACCES && std::filesystem::is_directory(path, ec))
        errno = EISDIR;
    return f;
}
