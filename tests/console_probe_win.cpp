// console_probe_win CODE-PAGE PROGRAM ARGS...
//
// Runs PROGRAM (ARGS[0] the name it is started under) on this process's
// console with the console's output code page set to CODE-PAGE, then
// prints on its standard output, in UTF-8, what the console's screen
// shows: each line up to the cursor, without the blanks that fill it out,
// ended by a line feed. It exits with the program's status, or 120 when
// it has no console to give or the program cannot start.
//
// A console is what a player's Command Prompt gives a program; the probe
// must be started with one of its own (CREATE_NO_WINDOW makes one that
// no window shows, and under Wine one that needs no display), its
// standard streams being pipes to the test.

#include "plat_path.h"
#include "start_win.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int NO_PROBE = 120;

int fail(const char* what)
{
    std::fprintf(stderr, "console_probe_win: %s (error %lu)\n", what, GetLastError());
    return NO_PROBE;
}

// The screen's lines up to the cursor's, the blanks after each cut.
std::wstring screen_text(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return L"";
    const SHORT last = info.dwCursorPosition.X > 0 ? info.dwCursorPosition.Y : SHORT(info.dwCursorPosition.Y - 1);
    std::wstring text;
    std::vector<wchar_t> row(size_t(info.dwSize.X));
    for (SHORT y = 0; y <= last; y++) {
        DWORD got = 0;
        ReadConsoleOutputCharacterW(console, row.data(), DWORD(row.size()), COORD{0, y}, &got);
        std::wstring line(row.data(), got);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += line + L"\n";
    }
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return fail("usage: console_probe_win CODE-PAGE PROGRAM ARGS...");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
        return fail("no console");
    const UINT page = UINT(std::wcstoul(argv[1], nullptr, 10));
    if (!SetConsoleOutputCP(page) || GetConsoleOutputCP() != page)
        return fail("the console does not take the code page");
    const HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr);

    std::wstring command;
    for (int i = 3; i < argc; i++)
        command += (command.empty() ? L"" : L" ") + quoted_win(argv[i]);
    STARTUPINFOW si = startup_win(nothing, console, console);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[2], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return fail("cannot start the program");
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = NO_PROBE;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    const std::string text = plat_utf8(std::filesystem::path(screen_text(console)));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return int(status);
}
