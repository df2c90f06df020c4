#include "shell_open.h"

#include <windows.h>
#include <shellapi.h>

bool OpenInShell(const wxString& url)
{
    // The shell's result is a number above 32 on success.
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", url.wc_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
