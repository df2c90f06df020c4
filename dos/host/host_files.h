#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The one door through which the running game reaches its files: every
// game file is found in the game folder here by its bare name, the exact
// name first, then the entry equal to it without regard to ASCII case that
// sorts first by byte value, so the result never depends on directory
// order. A name that is not bare is never found.

struct host_file_close {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// An open game file, closed when it goes: a fatal error in the middle of a
// load (which unwinds on the test machine) leaves nothing open.
using host_file = std::unique_ptr<std::FILE, host_file_close>;

// Opens a game file with a C file mode; null when it is missing or cannot
// be opened. With keep set, a file that is absent is opened under its
// exact name, so it can be created. Only a plain file is opened: a folder
// or a named pipe of that name is no game file.
host_file host_game_open(const char* name, const char* mode, bool keep);

// Where a replacing save of a game file goes: the file found as
// host_game_open finds it, else the exact name in the game folder; empty
// when the name is not bare.
std::string host_game_save_path(const char* name);
