// Starts the version named on its command line (its key) as the launcher
// does, the game program beside this one, with the default options; exit
// status 0 when the start succeeded.

#include "game_start.h"
#include "versions.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    for (const GameVersion& v : kGameVersions) {
        if (argc != 2 || std::string(v.key) != argv[1])
            continue;
        wxString error;
        if (LaunchGame(v, LaunchOptions{}, &error))
            return 0;
        std::fprintf(stderr, "%s\n", error.utf8_string().c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: launch_probe <version>\n");
    return 2;
}
