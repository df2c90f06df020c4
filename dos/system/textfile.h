#pragma once

#include "mem.h"

#include <cstddef>
#include <cstdio>

// The small text files of the game folder (CARS.TXT, the high-score file,
// the showroom scripts), read whole into host memory the way the game's
// run-time library read them: CR LF pairs become LF, and the text ends at
// a Ctrl+Z.

struct flow_text {
    char* text = nullptr;
    size_t length = 0;
    size_t pos = 0;
};

// The largest file taken: far beyond any of the game's, and it keeps a
// hostile file from taking the host's memory.
inline constexpr size_t FLOW_TEXT_MAX = 1 << 20;

// False when the file is missing, cannot be read or is too large; the
// reader is then empty.
bool flow_text_open(flow_text* reader, const char* name);
// The next line with its newline, at most size - 1 characters, NUL-ended;
// null at the end of the text or when size is 1 or less.
char* flow_text_gets(char* line, int size, flow_text* reader);
// The next whitespace-separated integer, as the game's 16-bit int.
bool text_scan_int16(flow_text* reader, int* out);
// How many of two integers were read (0, 1 or 2); after two, the blanks and
// line end that follow are skipped.
int flow_text_scan_2d(flow_text* reader, int* a, int* b);
void flow_text_close(flow_text* reader);

// Opens a game file with a C file mode, as host_game_open does; with keep
// set, a file that is absent is opened under its exact name, so it can be
// created.
FILE* flow_fopen_game(const char* name, bool keep, const char* mode);

// Looks up to count four-character names, one after another, in an archive,
// stopping at a name whose first character is NUL; out[i] gets the far
// pointer of name i. Returns how many were looked up.
int flow_find_list(farptr archive, char* names, farptr* out, int count);
