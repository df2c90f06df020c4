#include "plat_path.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
    // The C runtime keeps the system's code of its last failed call here
    // and leaves it alone on success: cleared, it says whether this open,
    // or a read or write of the file later, failed in the system.
    _doserrno = 0;
    return _wfopen(plat_path(utf8).c_str(), wide_mode.c_str());
}

std::string plat_join(const std::string& dir, const std::string& name)
{
    const bool ends_in_separator = !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
    return ends_in_separator ? dir + name : dir + "\\" + name;
}

std::string plat_native(const std::string& path)
{
    std::string native = path;
    for (char& c : native)
        if (c == '/')
            c = '\\';
    return native;
}

std::string plat_error_text(unsigned long error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0)
        out = plat_utf8(std::wstring(text, n));
    LocalFree(text);
    // The system's texts end in a full stop and a line break.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty())
        out = "system error " + std::to_string(error);
    return out;
}

// A failure the C runtime found itself, not the system, has only errno.
std::string plat_file_error()
{
    const unsigned long code = _doserrno;
    return code != 0 ? plat_error_text(code) : std::strerror(errno);
}
