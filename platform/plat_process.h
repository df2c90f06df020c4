#pragma once

#include <string>
#include <vector>

// What a game program's main() takes from the system before anything
// else: its command line as UTF-8 text, and on Windows no console window
// of its own beside the game's. One source per system
// (plat_process_posix.cpp, plat_process_win32.cpp).

struct plat_args {
    std::vector<std::string> text;
    std::vector<char*> argv;  // into text, ending in a null pointer
    int argc() const { return int(text.size()); }
};

// Fills args with the command line: on POSIX systems argv as it came; on
// Windows the wide command line, each argument converted to UTF-8 (the
// narrow argv there is in the code page, which loses what it cannot
// hold). On Windows, where the game programs are console programs, it
// also lets go of a console the program is alone on (the one the system
// makes for a program started from Explorer), so that only the game's
// window shows; a console shared with the Command Prompt it was started
// from is kept, as are streams the starter gave it (a pipe, a file).
void plat_process_start(int argc, char** argv, plat_args* args);

// Points args->argv at args->text, as both sources end.
inline void plat_args_point(plat_args* args)
{
    args->argv.clear();
    for (std::string& t : args->text)
        args->argv.push_back(t.data());
    args->argv.push_back(nullptr);
}
