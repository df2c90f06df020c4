#include "plat_save.h"
#include "plat_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

// Names tried for the new file before the save gives up: "<path>.new",
// then names with a random part, so that nothing planted beforehand can
// stand in the way of them all.
constexpr int NAMES_TRIED = 64;

bool fail(std::string* failure, const std::string& what, int error)
{
    if (failure != nullptr)
        *failure = what + ": " + plat_error_text(unsigned(error));
    return false;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file made new for the save, its descriptor and name; -1 with errno
// set when none could be made. O_EXCL fails on anything that stands under
// the name, a link too, so nothing is ever written through a link or into
// a file someone else opened first.
int create_new(const std::string& path, std::string* name)
{
    std::minstd_rand pick(unsigned(getpid()) ^ unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int i = 0; i < NAMES_TRIED; i++) {
        *name = path;
        if (i > 0) {
            char tag[16];
            std::snprintf(tag, sizeof tag, ".%08x", unsigned(pick()));
            *name += tag;
        }
        *name += ".new";
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// errno set when it fails.
bool write_all(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        p += done;
        n -= size_t(done);
    }
    return true;
}

// The rename is kept on the disk too. Either file is whole whatever
// happens here, so a folder that cannot be flushed does not fail the save.
void flush_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool plat_save_file(const std::string& path, const void* data, size_t length, std::string* failure)
{
    std::string temp;
    const int fd = create_new(path, &temp);
    if (fd < 0)
        return fail(failure, temp, errno);
    int error = 0;
    if (!write_all(fd, static_cast<const uint8_t*>(data), length) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail(failure, temp, error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return fail(failure, path, error);
    }
    flush_folder(folder_of(path));
    return true;
}

bool plat_make_folder(const std::string& path, std::string* failure)
{
    std::error_code ec;
    std::filesystem::create_directories(plat_path(path), ec);
    if (!ec)
        return true;
    return fail(failure, path, ec.value());
}
