#include "plat_print.h"
#include "plat_path.h"

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <string>

namespace {

// The console the stream reaches, or null when it reaches a pipe, a file
// or nothing.
HANDLE console_of(std::FILE* stream)
{
    const int fd = _fileno(stream);
    if (fd < 0)
        return nullptr;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) ? h : nullptr;
}

}  // namespace

// Bytes written to a console are read in its code page, an OEM one (437,
// 850, 852...) on most machines, where each byte of a UTF-8 character
// outside ASCII shows as a character of its own; the characters themselves
// it shows as they are.
void plat_print(std::FILE* stream, const char* text)
{
    const HANDLE console = console_of(stream);
    if (console == nullptr) {
        std::fputs(text, stream);
        return;
    }
    // What the stream holds goes first.
    std::fflush(stream);
    const std::wstring wide = plat_path(text).native();
    for (size_t at = 0; at < wide.size();) {
        DWORD done = 0;
        const DWORD chunk = DWORD(std::min<size_t>(wide.size() - at, 8192));
        if (!WriteConsoleW(console, wide.data() + at, chunk, &done, nullptr) || done == 0)
            return;
        at += done;
    }
}
