#include "plat_save.h"
#include "plat_path.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// Names tried for the new file before the save gives up, as on POSIX
// systems: "<path>.new", then names with a random part.
constexpr int NAMES_TRIED = 64;

}  // namespace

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

namespace {

bool fail(std::string* failure, const std::string& what, DWORD error)
{
    if (failure != nullptr)
        *failure = what + ": " + plat_error_text(error);
    return false;
}

// A file made new for the save and its name; INVALID_HANDLE_VALUE with
// the last error set when none could be made. CREATE_NEW fails on
// anything that stands under the name, so nothing is ever written into a
// file someone else made first.
HANDLE create_new(const std::string& path, std::string* name)
{
    std::minstd_rand pick(unsigned(GetCurrentProcessId()) ^
                          unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int i = 0; i < NAMES_TRIED; i++) {
        *name = path;
        if (i > 0) {
            char tag[16];
            std::snprintf(tag, sizeof tag, ".%08x", unsigned(pick()));
            *name += tag;
        }
        *name += ".new";
        const HANDLE h = CreateFileW(plat_path(*name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const DWORD chunk = n > 0x40000000 ? 0x40000000 : DWORD(n);
        DWORD done = 0;
        if (!WriteFile(h, p, chunk, &done, nullptr))
            return false;
        if (done == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += done;
        n -= done;
    }
    return true;
}

}  // namespace

bool plat_save_file(const std::string& path, const void* data, size_t length, std::string* failure)
{
    std::string temp;
    const HANDLE h = create_new(path, &temp);
    if (h == INVALID_HANDLE_VALUE)
        return fail(failure, temp, GetLastError());
    DWORD error = 0;
    if (!write_all(h, static_cast<const uint8_t*>(data), length) || !FlushFileBuffers(h))
        error = GetLastError();
    if (!CloseHandle(h) && error == 0)
        error = GetLastError();
    const std::filesystem::path wide_temp = plat_path(temp);
    if (error != 0) {
        DeleteFileW(wide_temp.c_str());
        return fail(failure, temp, error);
    }
    // Plain rename does not replace a file that exists on Windows; this
    // does, in one step, and returns only once the move is on the disk.
    if (!MoveFileExW(wide_temp.c_str(), plat_path(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        DeleteFileW(wide_temp.c_str());
        return fail(failure, path, error);
    }
    return true;
}
