/*
 * Holds the table of game versions and works out the folders, programs and game files that go with
 * them. Relative folders are taken from base, and ResolveGameFolder does this for both SameFolder
 * and FindGameFile. FindGameFile looks for a version's original file first and, for an Amiga
 * version, falls back to a disk image in the same folder.
 */
#include "versions.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "file_find.h"
#include "native_path.h"
#include "system_folders.h"

namespace fs = std::filesystem;

// The position in this table is the number a version goes by: the Version page creates its radio
// buttons in this order and passes the index to SelectVersion. Reordering the entries changes what
// an index means.
const std::array<GameVersion, 4> kGameVersions = {{
    {"ega", "&EGA (16 colours)", "vkport", 0, "VKEGA.EXE", "VKEGA.EXE and the *.PES files",
     true, false, false},
    {"cga", "&CGA (4 colours)", "vkport-cga", 0, "VKCGA.EXE", "VKCGA.EXE and the *.CMP files",
     true, false, false},
    {"herc", "&Hercules (monochrome)", "vkport-herc", 0, "VKCGA.EXE",
     "VKCGA.EXE and the *.CMP files", true, true, false},
    {"amiga", "A&miga", "vkport-amiga", 1, "vk",
     "the Amiga disk image (.adf) or the files from the disk", false, false, true},
}};

const std::array<const char*, 3> kMonitorNames = {"green", "amber", "white"};

namespace {

bool EndsWithAdf(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return tail == ".adf";
}

// An AmigaDOS floppy image as the Amiga program takes one: a file of at
// least 881 blocks of 512 bytes that starts with "DOS".
constexpr std::uintmax_t kLeastDiskImage = 451072;

bool IsDiskImage(const fs::path& path)
{
    std::error_code ec;
    // A failed file_size returns the largest possible value, which passes the size test, so ec is
    // looked at after it.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) < kLeastDiskImage || ec)
        return false;
    char mark[3] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(mark, sizeof mark) && std::memcmp(mark, "DOS", sizeof mark) == 0;
}

// The disk image the Amiga program would open in this folder: the first
// "*.adf" (any case) by byte order of the names that is an AmigaDOS image,
// so the answer does not depend on the order of the listing either.
wxString FirstDiskImage(const fs::path& dir)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = ToLookupName(FromNativePath(it->path().filename()));
        if (EndsWithAdf(name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // The names have passed only the extension test, so a file that merely ends in .adf is skipped
    // here and the next one tried.
    for (const std::string& name : names)
        if (IsDiskImage(dir / ToNativePath(FromLookupName(name))))
            return FromLookupName(name);
    return {};
}

}  // namespace

wxString LauncherFolder()
{
    return ProgramFolder();
}

wxString DefaultGameFolder(bool amiga, const wxString& base)
{
    return base + wxFILE_SEP_PATH + (amiga ? "Game Amiga" : "Game");
}

wxString PortExecutablePath(const GameVersion& version, const wxString& base)
{
    return base + wxFILE_SEP_PATH + version.program + kProgramExtension;
}

bool PortInstalled(const GameVersion& version, const wxString& base)
{
    std::error_code ec;
    return fs::is_regular_file(ToNativePath(PortExecutablePath(version, base)), ec);
}

wxString ResolveGameFolder(const wxString& folder, const wxString& base)
{
    // An empty folder stays empty, so that "none chosen" does not turn into base itself.
    if (folder.empty() || wxIsAbsolutePath(folder))
        return folder;
    return base + wxFILE_SEP_PATH + folder;
}

// Compares the paths as text once both are absolute and free of "." and ".." parts, so "Game" and
// "./Game" match; links are not followed.
bool SameFolder(const wxString& a, const wxString& b, const wxString& base)
{
    auto normal = [&](const wxString& folder) {
        wxFileName name = wxFileName::DirName(ResolveGameFolder(folder, base));
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, base);
        return name.GetFullPath();
    };
    // Where the file system ignores case, so does the comparison.
    return normal(a).IsSameAs(normal(b), wxFileName::IsCaseSensitive());
}

// Returns the bare file name, without its folder, or empty text when the folder is empty or
// missing or holds no suitable file.
wxString FindGameFile(const GameVersion& version, const wxString& folder, const wxString& base)
{
    if (folder.empty())
        return {};
    const wxString dir = ResolveGameFolder(folder, base);
    std::error_code ec;
    if (!fs::is_directory(ToNativePath(dir), ec))
        return {};
    const wxString found = FromLookupName(plat_find_file(ToLookupName(dir), version.original));
    if (!found.empty() && fs::is_regular_file(ToNativePath(found), ec))
        return FromNativePath(ToNativePath(found).filename());
    if (version.amiga)
        return FirstDiskImage(ToNativePath(dir));
    return {};
}
