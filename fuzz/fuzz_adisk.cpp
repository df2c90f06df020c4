// The Amiga disk layer over an image or a folder, then every file it lists,
// a few names the game asks for, and a saved file read back.
//
// Byte 0 even: a disk image. Byte 1 sets its length from 881 to 1760
// blocks, byte 2 is the fourth byte of "DOS" (bit 0: Fast File System);
// then records of a little-endian block number and up to 512 bytes, each
// written over a zeroed image, so the few blocks a disk uses are all the
// input holds.
// Byte 0 odd: a folder of loose files, as records of a name (NUL-ended,
// "/" between folders) and a length byte, then that many bytes.
#include "adisk.h"
#include "fuzz_common.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t BLOCK = 512;

std::string image_from(const uint8_t* data, size_t size)
{
    const uint32_t blocks = 881 + uint32_t(data[1]) * (1760 - 881) / 255;
    bytes image(size_t(blocks) * BLOCK, 0);
    image[0] = 'D', image[1] = 'O', image[2] = 'S', image[3] = data[2];
    for (size_t at = 3; at + 2 <= size;) {
        const uint32_t block = uint32_t(data[at] | data[at + 1] << 8) % blocks;
        at += 2;
        const size_t n = std::min(BLOCK, size - at);
        std::copy(data + at, data + at + n, image.begin() + ptrdiff_t(block * BLOCK));
        at += n;
    }
    return fuzz_dir().write("disk.adf", image);
}

// A bare relative path of at most three parts, or "" when nothing is left.
std::string safe_path(const std::string& name)
{
    std::string out, part;
    int parts = 0;
    auto flush = [&] {
        if (!part.empty() && part != "." && part != ".." && parts < 3) {
            out += (out.empty() ? "" : "/") + part;
            parts++;
        }
        part.clear();
    };
    for (char c : name) {
        if (c == '/') flush();
        else if (c >= 0x20 && c < 0x7F && c != '\\' && c != ':') part += c;
    }
    flush();
    return out;
}

std::string folder_from(const uint8_t* data, size_t size)
{
    const std::string root = fuzz_dir().path() + "/tree";
    fs::create_directories(root);
    for (size_t at = 1; at < size;) {
        std::string name;
        while (at < size && data[at] != 0 && name.size() < 40) name += char(data[at++]);
        at++;
        const size_t n = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
        const uint8_t* body = data + std::min(at + 1, size);
        at += 1 + n;
        const std::string path = safe_path(name);
        if (path.empty()) continue;
        std::error_code ec;
        const fs::path full = fs::path(root) / path;
        fs::create_directories(full.parent_path(), ec);
        if (ec || fs::is_directory(full, ec)) continue;
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(body), std::streamsize(n));
    }
    return root;
}

void collect(const char* path, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(path); }

void read_one(const std::string& name)
{
    size_t length = 0;
    uint8_t* p = adisk_read(name.c_str(), &length);
    if (p != nullptr && length > 0) {
        volatile uint8_t last = p[length - 1];  // the whole length is there
        (void)last;
    }
    std::free(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    std::error_code ec;
    fs::remove_all(fuzz_dir().path() + "/tree", ec);
    fs::remove_all(fuzz_dir().path() + "/disk files", ec);
    const std::string source = (data[0] & 1) ? folder_from(data, size) : image_from(data, size);

    plat_test_reset();
    fuzz_guard([&] {
        char message[512];
        if (!adisk_open(source.c_str(), message, sizeof message)) return;
        std::vector<std::string> names;
        adisk_list(collect, &names);
        for (const std::string& n : names) read_one(n);
        for (const char* n : {"vk", "Cars.Txt", "df0:Cars.Txt", "pics/Title2", "HighScores", "/", ""})
            read_one(n);
        const uint8_t saved[] = {1, 2, 3};
        if (adisk_write("HighScores", saved, sizeof saved)) read_one("HighScores");
    });
    adisk_close();
    return 0;
}
