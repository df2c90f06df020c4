#pragma once

// What the test code that starts Windows programs shares: the quoting of
// their arguments and the start-up record that hands them their streams.

#include <windows.h>

#include <string>

// One argument as the C runtime's command-line parser reads it back:
// quoted, with the backslashes before a quote (and before the closing
// quote) doubled and each quote escaped.
inline std::wstring quoted_win(const std::wstring& arg)
{
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// A start-up record giving the program these three standard streams.
inline STARTUPINFOW startup_win(HANDLE in, HANDLE out, HANDLE err)
{
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    return si;
}
