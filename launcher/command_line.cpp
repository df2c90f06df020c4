#include "command_line.h"

wxString QuoteArgument(const wxString& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == wxString::npos)
        return arg;
    wxString quoted = L"\"";
    size_t backslashes = 0;
    for (const wxUniChar c : arg) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        // Backslashes mean themselves unless a quote follows them; then
        // each stands for half of one, so they are doubled and the quote
        // gets one of its own.
        const size_t run = c == L'"' ? 2 * backslashes + 1 : backslashes;
        quoted.Append(L'\\', run);
        quoted += c;
        backslashes = 0;
    }
    // The closing quote follows the last run of backslashes.
    quoted.Append(L'\\', 2 * backslashes);
    quoted += L'"';
    return quoted;
}

wxString CommandLine(const std::vector<wxString>& args)
{
    wxString line;
    for (const wxString& arg : args) {
        if (!line.empty())
            line += L' ';
        line += QuoteArgument(arg);
    }
    return line;
}
