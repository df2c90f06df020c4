/*
 * Starts a program with CreateProcessW, its input on NUL and its two output streams on pipes. A
 * thread drains each pipe while the caller waits for the process under the time limit, so a full
 * pipe cannot stall the program. The write ends are closed here right after the start, which lets
 * the readers meet the end, and both readers are joined before the result is returned.
 */
#include "plat_path.h"
#include "process_run.h"
#include "start_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {

std::wstring wide(const std::string& utf8) { return plat_path(utf8).wstring(); }

// Reads a pipe to its end. The C runtime writes a text stream's line
// ends as CR LF on Windows; the tests compare lines as the programs write
// them.
void drain(HANDLE pipe, std::string* sink)
{
    char buf[4096];
    DWORD n = 0;
    // ReadFile fails once the last write end is closed and the pipe is empty, which ends the loop.
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
        sink->append(buf, n);
    // Done on the whole text, so a CR LF split between two reads is still found. A lone CR stays:
    // "a\r\nb\rc" becomes "a\nb\rc".
    std::string lines;
    for (size_t i = 0; i < sink->size(); i++)
        if (!((*sink)[i] == '\r' && i + 1 < sink->size() && (*sink)[i + 1] == '\n'))
            lines += (*sink)[i];
    *sink = lines;
}

}  // namespace

bool process_can_interrupt() { return false; }

std::vector<std::string> environment_without(const std::vector<std::string>& names,
                                             const std::vector<std::string>& add)
{
    std::vector<std::string> env;
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a run of NUL-terminated texts closed by an empty one; the + 1 steps over each
    // NUL.
    for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
        const std::string v = plat_utf8(std::filesystem::path(e));
        // Names are compared without regard to case, as Windows does: "PATH" drops "Path=C:\". The
        // size test comes first so that the place of the "=" exists.
        const auto named = [&](const std::string& n) {
            return v.size() > n.size() && v[n.size()] == '=' &&
                   std::equal(n.begin(), n.end(), v.begin(), [](char a, char b) { return std::toupper(a) == std::toupper(b); });
        };
        if (std::none_of(names.begin(), names.end(), named))
            env.push_back(v);
    }
    FreeEnvironmentStringsW(block);
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd,
                       const std::function<bool()>& interrupt_when, int time_limit_ms)
{
    run_result r;
    if (interrupt_when) {
        ADD_FAILURE() << "no interrupt can be sent on Windows (process_can_interrupt)";
        return r;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return r;
    }
    // The read ends stay with this process; the child inherits the write ends and NUL.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr);

    // Windows takes one command line instead of an argument array, and CreateProcessW wants it
    // writable.
    std::wstring command;
    for (const std::string& a : args)
        command += (command.empty() ? L"" : L" ") + quoted_win(wide(a));
    std::wstring block;
    for (const std::string& e : env)
        block += wide(e) + L'\0';
    // The second NUL closes the block: A=1, NUL, B=2, NUL, NUL.
    block += L'\0';

    STARTUPINFOW si = startup_win(null_in, out_write, err_write);
    PROCESS_INFORMATION pi{};
    const bool started = CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                                        wide(cwd).c_str(), &si, &pi);
    // Read before the CloseHandle calls, which could replace it.
    const DWORD start_error = GetLastError();
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(null_in);
    if (started) {
        std::thread out_reader(drain, out_read, &r.out), err_reader(drain, err_read, &r.err);
        if (WaitForSingleObject(pi.hProcess, DWORD(time_limit_ms)) == WAIT_TIMEOUT) {
            TerminateProcess(pi.hProcess, 255);
            // TerminateProcess does not wait for the end itself. The 255 is not read back, so the
            // status remains -1.
            WaitForSingleObject(pi.hProcess, INFINITE);
            ADD_FAILURE() << "the program did not end within " << time_limit_ms << " ms";
        } else {
            DWORD code = 0;
            if (GetExitCodeProcess(pi.hProcess, &code))
                r.status = int(code);
        }
        // The texts in r are complete, with their line ends converted, only after these joins.
        out_reader.join();
        err_reader.join();
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << program << ": error " << start_error;
    }
    CloseHandle(out_read);
    CloseHandle(err_read);
    return r;
}
