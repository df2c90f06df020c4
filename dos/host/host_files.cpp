// The game's files, found in the game folder and opened for the game.

#include "host_files.h"
#include "host_internal.h"

#include "file_find.h"
#include "plat_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The path of the game file found, else with keep that of the exact name;
// empty when there is none.
static std::string game_file_path(const char* name, bool keep)
{
    if (!plat_is_bare_name(name))
        return {};
    const std::string found = plat_find_file(host_game_dir(), name);
    if (!found.empty() || !keep)
        return found;
    return plat_join(host_game_dir(), name);
}

host_file host_game_open(const char* name, const char* mode, bool keep)
{
    const std::string path = game_file_path(name, keep);
    if (path.empty())
        return nullptr;
    // A pipe would hold the game in its open until something wrote to it,
    // and a folder opens on some systems and reads as nothing.
    std::error_code ec;
    const fs::file_status what = fs::status(plat_path(path), ec);
    if (fs::exists(what) && !fs::is_regular_file(what))
        return nullptr;
    return host_file(plat_fopen(path, mode));
}

std::string host_game_save_path(const char* name) { return game_file_path(name, true); }
