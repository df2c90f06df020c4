#pragma once

#include <cstdint>

// What the loader compares to tell the build this program was made for
// from any other load file: the number of hunks and where hunks 1, 3 and 4
// come to lie. Every game-variable address of vars.def relies on this
// layout. The synthetic load files of the tests are made from this same
// table, so an entry that only a genuine copy could confirm is marked as a
// choice: it brackets the variables of the map, it is not read from a copy.

struct amiga_expected_start {
    int hunk;
    uint32_t start;
    bool derived;      // follows from addresses the game's code itself uses
    const char* note;  // where the value comes from
};

inline constexpr int AMIGA_EXPECTED_HUNKS = 5;
inline constexpr const char* AMIGA_EXPECTED_HUNKS_NOTE =
    "choice: the fewest hunks that have a hunk 4; code, the variables from 0x17F54, the insect "
    "records at 0x1E89A and the road tables from 0x20D5E each need a hunk of their own";

inline constexpr amiga_expected_start amiga_expected_starts[] = {
    {1, 0x17C10, true,
     "derived: the base from which the game's code reaches the shape and mask longs of the "
     "cockpit and road pictures by long offsets; a 16-byte step, above the program data of "
     "hunk 0 (sine_table 0x1216C, joy_code_table 0x1543E) and below the first variable, "
     "sound_enabled 0x17F54"},
    {3, 0x1E890, false,
     "choice: the last 16-byte step at or below insect_count 0x1E89A, above the end of the "
     "variable block (lower_rastport_b ends at 0x1AEB2)"},
    {4, 0x20D50, false,
     "choice: the last 16-byte step at or below joy_vertical 0x20D5E, the first road table, "
     "above the end of the insect records (0x1EA40)"},
};
