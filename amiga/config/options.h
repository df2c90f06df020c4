#pragma once

#include <cstdint>

// The run options that the start-up sets from its command line and every
// layer may read; this header includes nothing of the program, so any
// layer can.

// Set by --original-bugs: the places that read it reproduce a fixed list of
// the original game's faults; without it they behave soundly.
inline uint8_t g_original_bugs = 0;
