#pragma once

#include <cstdio>

// Every message a game program prints goes out through here, in UTF-8.
// Where the stream reaches a Windows console, the text is written to it as
// characters, which the console shows as they are whatever its code page;
// a pipe, a file, and every stream on other systems get the bytes as they
// are. One source per system (plat_print_posix.cpp, plat_print_win32.cpp).
void plat_print(std::FILE* stream, const char* text);
// plat_print of what printf would make of the format and its arguments.
void plat_printf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
