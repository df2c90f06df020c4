/*
 * Turns the launcher's choices into a command line for one game program and starts it.
 * GameArguments leaves out options that the version's row doesn't support, so a setting meant for
 * another version never reaches the program.
 */
#include "game_start.h"

#include "process_start.h"
#include "system_folders.h"

std::vector<wxString> GameArguments(const GameVersion& version, const LaunchOptions& options,
                                    const wxString& programPath)
{
    std::vector<wxString> args = {programPath, "--game-dir", options.gameDir, "--scale",
                                  wxString::Format("%d", options.scale)};
    // A frame rate of 60 goes out as two arguments, --frame-rate and 60.
    if (version.dosOptions) {
        args.insert(args.end(), {"--frame-rate", wxString::Format("%d", options.frameRate)});
        if (options.biosKeys)
            args.push_back("--bios-keys");
    }
    if (version.monitor && !options.monitor.empty())
        args.insert(args.end(), {"--monitor", options.monitor});
    if (version.originalBugs && options.originalBugs)
        args.push_back("--original-bugs");
    // FormatKeysOption gives an empty list when no key of this version differs from its default;
    // --keys is then left out altogether.
    if (!options.keyList.empty())
        args.insert(args.end(), {"--keys", options.keyList});
    return args;
}

bool LaunchGame(const GameVersion& version, const LaunchOptions& options, wxString* error,
                const wxString& folder)
{
    wxString message;
    if (StartProcess(GameArguments(version, options, PortExecutablePath(version, folder)), folder, &message))
        return true;
    *error = wxString::Format("Couldn't start %s%s.\n\n%s", version.program, kProgramExtension, message);
    return false;
}
