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

bool fail(std::string* failure, const std::string& what, DWORD error)
{
    if (failure != nullptr)
        *failure = plat_native(what) + ": " + plat_error_text(error);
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

namespace {

// error is set whenever the folder was not made here, so it holds the
// reason when false comes back.
bool make_folder(const std::filesystem::path& path, DWORD* error)
{
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    *error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::filesystem::path above = path.parent_path();
    if (*error != ERROR_PATH_NOT_FOUND || above.empty() || above == path)
        return false;
    return make_folder(above, error) && make_folder(path, error);
}

}  // namespace

bool plat_make_folder(const std::string& path, std::string* failure)
{
    DWORD error = 0;
    return make_folder(plat_path(path), &error) || fail(failure, path, error);
}
