#pragma once

#include <string>
#include <vector>

// What a game program's main() takes from the system before anything
// else: its command line as UTF-8 text, and on Windows an error stream
// that reaches the console it was started from. One source per system
// (plat_process_posix.cpp, plat_process_win32.cpp).

struct plat_args {
    std::vector<std::string> text;
    std::vector<char*> argv;  // into text, ending in a null pointer
    int argc() const { return int(text.size()); }
};

// Fills args with the command line: on POSIX systems argv as it came; on
// Windows the wide command line, each argument converted to UTF-8 (the
// narrow argv there is in the code page, which loses what it cannot
// hold). On Windows it also attaches the program, a GUI program that opens
// no console of its own, to the console of the program that started it,
// when the error stream reaches nothing else, so that its messages show
// there; an error stream the starter gave it (a pipe, a file) is kept.
void plat_process_start(int argc, char** argv, plat_args* args);

// Points args->argv at args->text, as both sources end.
inline void plat_args_point(plat_args* args)
{
    args->argv.clear();
    for (std::string& t : args->text)
        args->argv.push_back(t.data());
    args->argv.push_back(nullptr);
}
