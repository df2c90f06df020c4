// Stands in for a game program in the launcher's tests: it writes its
// working directory and every argument, each ended by a NUL byte, to the
// file "launch-record" in its working directory. On Windows it takes them
// as the system gives them, in UTF-16, and writes them in UTF-8, and
// writes to "launch-console" whether it has a console ("console" or
// "none"). The record is written under another name and then renamed, so
// that it is whole once it is there, and the console's file with it.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

bool Items(std::vector<std::string>& items)
{
    wchar_t cwd[MAX_PATH * 4];
    if (GetCurrentDirectoryW(MAX_PATH * 4, cwd) == 0)
        return false;
    items.push_back(Utf8(cwd));
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr)
        return false;
    for (int i = 0; i < argc; i++)
        items.push_back(Utf8(argv[i]));
    LocalFree(argv);
    return true;
}

// A process with no console has no process list to read.
bool Console(std::FILE* out)
{
    DWORD process;
    const char* text = GetConsoleProcessList(&process, 1) != 0 ? "console" : "none";
    return std::fputs(text, out) >= 0;
}
#else
bool Items(std::vector<std::string>& items, int argc, char** argv)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return false;
    items.push_back(cwd);
    for (int i = 0; i < argc; i++)
        items.push_back(argv[i]);
    return true;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::vector<std::string> items;
#ifdef _WIN32
    std::FILE* console = std::fopen("launch-console", "wb");
    if (console == nullptr || !Console(console) || std::fclose(console) != 0)
        return 1;
    const bool got = Items(items);
#else
    const bool got = Items(items, argc, argv);
#endif
    std::FILE* out = got ? std::fopen("launch-record.part", "wb") : nullptr;
    if (out == nullptr)
        return 1;
    for (const std::string& item : items)
        std::fwrite(item.c_str(), 1, item.size() + 1, out);
    if (std::fclose(out) != 0)
        return 1;
    return std::rename("launch-record.part", "launch-record") == 0 ? 0 : 1;
}
