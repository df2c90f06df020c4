#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Every name the programs hold is UTF-8. A std::filesystem::path made
// straight from a std::string, or a name given to std::fopen, is read in
// the system's narrow code page instead, which on Windows is not UTF-8:
// names go to and come from the file system through these only. One
// source per system (plat_path_posix.cpp, plat_path_win32.cpp).

// The path that UTF-8 text names.
std::filesystem::path plat_path(const std::string& utf8);
// A path as UTF-8 text.
std::string plat_utf8(const std::filesystem::path& path);
// std::fopen for a UTF-8 name.
std::FILE* plat_fopen(const std::string& utf8, const char* mode);

// The file or folder name inside folder dir, joined as the system writes
// it: on POSIX systems dir + "/" + name, always; on Windows with "\",
// none added where dir already ends in "\" or "/".
std::string plat_join(const std::string& dir, const std::string& name);
// A path as the system's messages show it: on Windows every "/" turned
// into "\"; elsewhere as it is.
std::string plat_native(const std::string& path);

// The words the system gives for an error code (errno on POSIX systems,
// GetLastError's on Windows), in UTF-8 on one line, with no full stop.
std::string plat_error_text(unsigned long code);
// The words for why the last plat_fopen failed, or the read or write of a
// file it opened that failed last.
std::string plat_file_error();
