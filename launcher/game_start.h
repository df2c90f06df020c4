#pragma once

#include <wx/string.h>

#include <vector>

#include "versions.h"

// The command line of a game program: programPath first, then each option
// and each value as an argument of its own.
std::vector<wxString> GameArguments(const GameVersion& version, const LaunchOptions& options,
                                    const wxString& programPath);

// Starts the version's program from folder (the launcher's folder: the
// program lives there and runs there) without waiting for it. On failure
// error reads "Couldn't start %s.\n\n%s" with the program's file name and
// the system's message. A program that cannot be run counts as a failure:
// the start is only reported good once the program itself is running.
bool LaunchGame(const GameVersion& version, const LaunchOptions& options, wxString* error,
                const wxString& folder = LauncherFolder());
