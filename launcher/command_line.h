#pragma once

#include <wx/string.h>

#include <vector>

// A Windows command line is one text that the started program splits into
// its arguments again (CommandLineToArgvW, and the C runtime's start-up,
// by the same rules). These build the text that splits back into exactly
// the given arguments: spaces, tabs, quotes and backslashes included.

// One argument as it is written on the command line: bare when it holds no
// blank or quote and is not empty, else in quotes, with each quote escaped
// by a backslash and the backslashes before a quote (or before the closing
// quote) doubled.
wxString QuoteArgument(const wxString& arg);

// The arguments, each quoted, with one space between.
wxString CommandLine(const std::vector<wxString>& args);
