#include "plat_process.h"
#include "plat_path.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// A console program started from Explorer gets a console of its own, whose
// window would stand empty beside the game's; one shared with a Command
// Prompt (or anything else) is kept, so that the prompt shows the
// program's text and waits for it.
void leave_a_console_of_its_own()
{
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
}

}  // namespace

void plat_process_start(int argc, char** argv, plat_args* args)
{
    leave_a_console_of_its_own();
    args->text.clear();
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide != nullptr) {
        for (int i = 0; i < n; i++)
            args->text.push_back(plat_utf8(wide[i]));
        LocalFree(wide);
    } else {
        args->text.assign(argv, argv + argc);
    }
    plat_args_point(args);
}
