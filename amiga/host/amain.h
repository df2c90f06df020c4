#pragma once

#include <cstdint>

// Set by --original-bugs: the places that read it reproduce a fixed list of
// the original game's faults; without it they behave soundly.
extern uint8_t g_original_bugs;

// The Amiga program's start-up: key bindings, options, game files, program
// file, then the check listing or play. Returns the exit status.
int amain_run(int argc, char** argv);
// Points the display's host services at the Amiga host.
void amain_connect_display();
