#include "process_start.h"

#include <windows.h>

#include "command_line.h"

namespace {

wxString SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    wxString message = n != 0 ? wxString(text, n) : wxString::Format("Error %lu.", code);
    LocalFree(text);
    // The system's texts end with a line break.
    message.Trim();
    return message;
}

}  // namespace

bool StartProcess(const std::vector<wxString>& args, const wxString& workDir, wxString* message)
{
    // The program is named on its own too, so no search of the path or of
    // the current folder can put another program in its place.
    const std::wstring program = args.front().ToStdWstring();
    std::wstring line = CommandLine(args).ToStdWstring();
    const std::wstring folder = workDir.ToStdWstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The games are console programs: started with no console at all, none
    // opens a window beside the game's.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, folder.c_str(), &startup, &process)) {
        *message = SystemMessage(GetLastError());
        return false;
    }
    // The launcher keeps nothing of the game it started.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
