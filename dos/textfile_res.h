#pragma once

#include "mem.h"

// The archive lookup the name lists use: the far pointer of the entry named
// by a four-character name (padded with blanks in the caller's buffer);
// a name the archive lacks ends the program.
farptr res_find(farptr archive, char* name);
