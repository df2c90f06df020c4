/*
 * Serves the game's files by name from one opened source, either a floppy image held whole in
 * memory or a host folder. adisk_open drops any earlier source, chooses the mode and fills the
 * shared state that reading, writing and listing then depend on. An image read tries the saves
 * folder first, then walks the directory hash chains from the root block and collects the file's
 * data blocks. Block numbers found in the image pass in_image before blk32 uses them, because
 * blk32 itself checks nothing. Writes go to host files in both modes.
 */
#include "adisk.h"

#include "file_find.h"
#include "plat_path.h"
#include "plat_save.h"
#include "say.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// AmigaDOS on a floppy: 512-byte blocks, the root directory at block 880,
// directories and file headers with 72-slot hash tables and chains, data
// blocks reached through the file header and its extension blocks.

namespace {

constexpr uint32_t BLOCK = 512;
constexpr uint32_t ROOT = 880;
constexpr size_t MIN_IMAGE = 451072;  // 881 blocks: the root must be there
// A floppy holds 1.76 MB at most; anything much larger is not one, and is
// refused before it is read whole.
constexpr uintmax_t MAX_IMAGE = 4u << 20;
// The game's files all fit the 68000 memory; a larger loose file cannot be
// one of them.
constexpr uintmax_t MAX_LOOSE_FILE = 2u << 20;
// Also the number of data pointers in a file header or extension block, so gather bounds its loop
// with it.
constexpr int HASH_SLOTS = 72;
constexpr int MAX_CHAIN = 1000;
constexpr int MAX_PARTS = 8;
// One more than block_name can return, so an overlong part cut to 31 characters still differs in
// length from every name on the image and cannot match by truncation.
constexpr size_t MAX_PART = 31;
constexpr int MAX_DEPTH = 8;  // directories nested deeper are not entered
constexpr int32_t ST_DIR = 2, ST_FILE = -3;
// A 512-byte block less the 24-byte header that Old File System data blocks carry.
constexpr uint32_t OFS_DATA_MAX = 488;

enum class disk_mode {
    none,
    image,
    folder
};

disk_mode mode = disk_mode::none;
// folder is set only in folder mode and saves only in image mode; source is set in both.
std::string source, folder, saves;
std::vector<uint8_t> adf;
// Whole blocks only: a partial block at the end of the image is not counted and so cannot be
// addressed.
uint32_t adf_blocks;
bool adf_ffs;

// Reads a big-endian long word with no bounds check: the block must have passed in_image, and the
// offset may be 508 at most.
uint32_t blk32(uint32_t block, uint32_t offset)
{
    const uint8_t* p = adf.data() + size_t(block) * BLOCK + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool in_image(uint32_t block) { return block < adf_blocks; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool same_nocase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string block_name(uint32_t block)
{
    // The name is a length byte at 432 and the characters after it. The cap of 30 keeps a damaged
    // length from reading outside the block.
    const uint8_t* p = adf.data() + size_t(block) * BLOCK;
    const size_t len = std::min<size_t>(p[432], 30);
    return std::string(reinterpret_cast<const char*>(p + 433), len);
}

int32_t sec_type(uint32_t block) { return int32_t(blk32(block, 508)); }

// The blocks of one hash chain, in order: at most 1000, each inside the
// image, none twice, so a chain that loops ends where it comes round.
std::vector<uint32_t> chain(uint32_t first)
{
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    // The order matters: in_image must hold before the step reads the link at offset 496, and the
    // insert fails on a block already met.
    for (uint32_t b = first; b != 0 && in_image(b) && out.size() < MAX_CHAIN && seen.insert(b).second;
         b = blk32(b, 496))
        out.push_back(b);
    return out;
}

// Calls f for each entry of a directory until f returns false, which ends the whole walk and not
// just the current chain. The slot table runs from offset 24 to 24 + 4 * 71 = 308.
template <class F>
void for_each_entry(uint32_t dir, F f)
{
    for (int slot = 0; slot < HASH_SLOTS; slot++)
        for (uint32_t b : chain(blk32(dir, 24 + 4 * uint32_t(slot))))
            if (!f(b)) return;
}

std::vector<std::string> split_path(const char* name)
{
    // The volume is dropped, so "df0:pics/Title2" gives "pics" and "Title2".
    const char* colon = std::strchr(name, ':');
    const std::string path = colon != nullptr ? colon + 1 : name;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size() && int(parts.size()) < MAX_PARTS) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        // Leading and doubled slashes make empty parts, which are skipped: "a//b" gives "a" and
        // "b".
        if (end > at) parts.push_back(path.substr(at, std::min(end - at, MAX_PART)));
        at = end + 1;
    }
    return parts;
}

// The name a saved file goes under: what follows the last "/" or volume
// colon, as long as it is a plain file name.
std::string base_name(const char* name)
{
    const std::string n = name;
    const size_t cut = n.find_last_of("/:");
    std::string base = cut == std::string::npos ? n : n.substr(cut + 1);
    // An empty result tells the callers that no saved file can have this name.
    return plat_is_bare_name(base) ? base : std::string();
}

// Succeeds only when the whole file was read. After a failure *out may already be resized, so
// callers must go by the result alone.
bool read_host_file(const std::string& path, uintmax_t limit, std::vector<uint8_t>* out)
{
    std::error_code ec;
    if (!fs::is_regular_file(plat_path(path), ec)) return false;
    const uintmax_t size = fs::file_size(plat_path(path), ec);
    if (ec || size > limit) return false;
    std::ifstream in(plat_path(path), std::ios::binary);
    out->resize(size_t(size));
    in.read(reinterpret_cast<char*>(out->data()), std::streamsize(size));
    // A file that shrank after its size was taken gives a short count and is refused.
    return bool(in) && in.gcount() == std::streamsize(size);
}

// Copies into malloc memory because the caller releases it with free(). *length is set only on
// success.
uint8_t* hand_out(const std::vector<uint8_t>& data, size_t* length)
{
    // malloc(0) may return null, which would make an empty file look like a missing one.
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(std::max<size_t>(data.size(), 1)));
    if (buf == nullptr) return nullptr;
    if (!data.empty()) std::memcpy(buf, data.data(), data.size());
    *length = data.size();
    return buf;
}

// ---- image mode ---------------------------------------------------------------------

enum class image_test {
    ok,
    unreadable,
    not_image
};

image_test load_image(const std::string& path, std::vector<uint8_t>* data)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(plat_path(path), ec);
    // Tested ahead of read_host_file, which has the same limit but would have an oversized file
    // reported as unreadable.
    if (!ec && size > MAX_IMAGE) return image_test::not_image;
    if (!read_host_file(path, MAX_IMAGE, data)) return image_test::unreadable;
    // The size test comes first, so the comparison has its three bytes.
    if (data->size() < MIN_IMAGE || std::memcmp(data->data(), "DOS", 3) != 0) return image_test::not_image;
    return image_test::ok;
}

// Takes over data that load_image has accepted; adf[3] below relies on that.
void enter_image(const std::string& path, std::vector<uint8_t>&& data)
{
    mode = disk_mode::image;
    source = path;
    adf = std::move(data);
    adf_blocks = uint32_t(adf.size() / BLOCK);
    // The low bit of the fourth byte marks the Fast File System, whose data blocks hold file bytes
    // only, without a header.
    adf_ffs = adf[3] & 1;
    const size_t dot = path.rfind('.');
    // A dot counts as an extension only if no separator follows it: "games/vk.adf" saves into
    // "games/vk files", but "my.games/disk" into "my.games/disk files".
    const bool has_ext = dot != std::string::npos && path.find_first_of("/\\", dot) == std::string::npos;
    saves = (has_ext ? path.substr(0, dot) : path) + " files";
}

// Collects a file's bytes from its header block and the extension blocks linked at offset 504. The
// header must lie inside the image.
bool gather(uint32_t header, std::vector<uint8_t>* out)
{
    const uint32_t size = blk32(header, 324);
    // A file cannot be larger than the image, so a damaged size is refused before memory is
    // reserved for it.
    if (uint64_t(size) > uint64_t(adf_blocks) * BLOCK) return false;
    // image_read can pass a buffer that a failed read of a saved file has already resized.
    out->clear();
    out->reserve(size);
    std::set<uint32_t> seen;
    // An extension pointer of 0 ends the file: block 0 is the boot block,
    // whose root pointer would read as a count of data pointers.
    for (uint32_t b = header; b != 0 && in_image(b) && out->size() < size && seen.insert(b).second;
         b = blk32(b, 504)) {
        // Signed, so a count with the top bit set reads as negative and the loop takes no
        // pointers.
        const int32_t count = int32_t(blk32(b, 8));
        for (int32_t i = 0; i < count && i < HASH_SLOTS && out->size() < size; i++) {
            // Data pointers are stored backwards: the first at offset 308, the 72nd at 308 - 4 *
            // 71 = 24.
            const uint32_t data = blk32(b, 308 - 4 * uint32_t(i));
            if (!in_image(data)) break;
            // Trims the last block: a 1000-byte file takes 512 + 488 bytes from Fast File System
            // blocks, or 488 + 488 + 24 from Old File System ones.
            const size_t left = size - out->size();
            const uint8_t* p = adf.data() + size_t(data) * BLOCK;
            if (adf_ffs) {
                out->insert(out->end(), p, p + std::min<size_t>(BLOCK, left));
            } else {
                const uint32_t len = blk32(data, 12);
                // A longer length would run past the block. Such a block adds nothing, and the
                // size test at the end refuses a file left short.
                if (len > OFS_DATA_MAX) continue;
                out->insert(out->end(), p + 24, p + 24 + std::min<size_t>(len, left));
            }
        }
    }
    return out->size() == size;
}

uint8_t* image_read(const char* name, const std::vector<std::string>& parts, size_t* length)
{
    std::vector<uint8_t> data;
    const std::string base = base_name(name);
    // A saved copy is found by its last name part alone, whatever directory was asked for; if it
    // cannot be read, the image is searched.
    if (!base.empty() && read_host_file(plat_join(saves, base), MAX_LOOSE_FILE, &data)) return hand_out(data, length);
    if (!in_image(ROOT)) return nullptr;
    uint32_t at = ROOT;
    for (const std::string& part : parts) {
        // Zero can mean "not found" because chain never returns block 0.
        uint32_t found = 0;
        for_each_entry(at, [&](uint32_t b) {
            if (!same_nocase(block_name(b), part)) return true;
            found = b;
            return false;
        });
        if (found == 0) return nullptr;
        at = found;
    }
    // A path that ends at a directory is refused here, since only file headers go to gather.
    if (sec_type(at) != ST_FILE || !gather(at, &data)) return nullptr;
    return hand_out(data, length);
}

// Reports files in hash-slot order, not sorted. The path passed to the callback lives only for
// that call.
void image_list(uint32_t dir, const std::string& parent, int depth, std::set<uint32_t>& seen,
                adisk_list_fn callback, void* user)
{
    for_each_entry(dir, [&](uint32_t b) {
        // Each block once in the whole walk: a directory that links back
        // to one already walked is not walked again.
        if (!seen.insert(b).second) return true;
        const std::string path = parent.empty() ? block_name(b) : parent + "/" + block_name(b);
        const int32_t type = sec_type(b);
        // The root's own entries have depth 0, so directories found at depths 0 to 7 are entered.
        if (type == ST_DIR && depth < MAX_DEPTH)
            image_list(b, path, depth + 1, seen, callback, user);
        else if (type == ST_FILE)
            callback(path.c_str(), user);
        return true;
    });
}

// ---- folder mode -----------------------------------------------------------------------

uint8_t* folder_read(const std::vector<std::string>& parts, size_t* length)
{
    std::string at = folder;
    for (const std::string& part : parts) {
        // Each part is looked up in the directory found so far, so the path is built from names as
        // they exist on the host.
        at = plat_find_file(at, part);
        if (at.empty()) return nullptr;
    }
    std::vector<uint8_t> data;
    if (!read_host_file(at, MAX_LOOSE_FILE, &data)) return nullptr;
    return hand_out(data, length);
}

bool is_adf_name(const std::string& n)
{
    // The length test keeps the substr start from wrapping below zero on short names.
    return n.size() >= 4 && same_nocase(n.substr(n.size() - 4), ".adf");
}

}  // namespace

char* find_in_dir(const char* dir, const char* name)
{
    const std::string found = plat_find_file(dir, name);
    return found.empty() ? nullptr : strdup(found.c_str());
}

void adisk_close()
{
    mode = disk_mode::none;
    source.clear();
    folder.clear();
    saves.clear();
    adf.clear();
    // clear() alone keeps the capacity, which can be the size of a whole disk image.
    adf.shrink_to_fit();
    adf_blocks = 0;
    adf_ffs = false;
}

bool adisk_open(const char* path, char* message, size_t message_size)
{
    // Closing first means that a failed open leaves no source, and later reads return null.
    adisk_close();
    std::error_code ec;
    // As the system writes it, for every message and every path made from it.
    const std::string p = plat_native(path);
    if (!fs::exists(plat_path(p), ec)) {
        say(message, message_size, "The game folder %s does not exist.", p.c_str());
        return false;
    }
    std::vector<uint8_t> data;
    if (!fs::is_directory(plat_path(p), ec)) {
        switch (load_image(p, &data)) {
        case image_test::unreadable:
            say(message, message_size, "Cannot read the disk image %s.", p.c_str());
            return false;
        case image_test::not_image:
            say(message, message_size, "%s is not an AmigaDOS disk image.", p.c_str());
            return false;
        case image_test::ok: enter_image(p, std::move(data)); return true;
        }
    }
    // This entry is looked for before any image, so a folder that holds both is used as loose
    // files.
    if (!plat_find_file(p, "vk").empty()) {
        mode = disk_mode::folder;
        folder = source = p;
        return true;
    }
    std::vector<std::string> images;
    for (fs::directory_iterator it(plat_path(p), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = plat_utf8(it->path().filename());
        if (is_adf_name(n)) images.push_back(n);
    }
    // Directory order is unspecified; sorting makes the choice repeatable when several images are
    // valid.
    std::sort(images.begin(), images.end());
    for (const std::string& n : images) {
        const std::string full = plat_join(p, n);
        // An .adf file that fails the test is passed over without a message and the next one is
        // tried.
        if (load_image(full, &data) == image_test::ok) {
            enter_image(full, std::move(data));
            return true;
        }
    }
    say(message, message_size, "%s has neither the Amiga disk image (.adf) nor the files from the disk (vk, Cars, Pics, ...).",
        p.c_str());
    return false;
}

uint8_t* adisk_read(const char* name, size_t* length)
{
    const std::vector<std::string> parts = split_path(name);
    // A bare volume such as "df0:" has no parts and reads as missing.
    if (parts.empty()) return nullptr;
    // Names come from game files: a "." or ".." part or a backslash could
    // lead out of the game folder, and no file of the disk is named so.
    for (const std::string& part : parts)
        if (!plat_is_bare_name(part)) return nullptr;
    if (mode == disk_mode::image) return image_read(name, parts, length);
    if (mode == disk_mode::folder) return folder_read(parts, length);
    return nullptr;
}

bool adisk_write(const char* name, const void* data, size_t length, char* message, size_t message_size)
{
    // Directories in the name are dropped: "pics/Title2" is saved as "Title2".
    const std::string base = base_name(name);
    if (mode == disk_mode::none || base.empty()) {
        say(message, message_size, "%s: no file of the game can be saved under this name", name);
        return false;
    }
    std::string target;
    std::string why;
    if (mode == disk_mode::image) {
        // The saves folder is made on writing, so opening and reading an image create nothing on
        // the host.
        if (!plat_make_folder(saves, &why)) {
            say(message, message_size, "%s", why.c_str());
            return false;
        }
        target = plat_join(saves, base);
    } else {
        // An existing entry keeps its own spelling, so saving under another case replaces it
        // instead of adding a second file.
        const std::string found = plat_find_file(folder, base);
        target = found.empty() ? plat_join(folder, base) : found;
    }
    // Whole or not at all: the old file stays until the new one is on the
    // disk in its place.
    if (plat_save_file(target, data, length, &why)) return true;
    say(message, message_size, "%s", why.c_str());
    return false;
}

void adisk_list(adisk_list_fn callback, void* user)
{
    if (mode == disk_mode::image) {
        if (!in_image(ROOT)) return;
        // The root counts as already walked, so an entry that links back to it is ignored.
        std::set<uint32_t> seen{ROOT};
        image_list(ROOT, "", 0, seen, callback, user);
    } else if (mode == disk_mode::folder) {
        std::vector<std::string> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(plat_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string rel = plat_utf8(fs::relative(it->path(), plat_path(folder), ec));
            // Gives the callback "/" between parts, as image mode does, whatever separator the
            // host uses.
            std::replace(rel.begin(), rel.end(), '\\', '/');
            files.push_back(rel);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) callback(f.c_str(), user);
    }
}

// The pointer refers to the shared string and goes stale at the next adisk_open or adisk_close.
const char* adisk_source() { return source.c_str(); }
