#include "plat_process.h"
#include "plat_path.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace {

bool handle_usable(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// A GUI program started from a console has no standard streams; the
// console's own are taken for those the starter left unset.
void reach_console()
{
    const bool out = handle_usable(STD_OUTPUT_HANDLE), err = handle_usable(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

void plat_process_start(int argc, char** argv, plat_args* args)
{
    reach_console();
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
