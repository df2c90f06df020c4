#pragma once

// The Amiga program's start-up: key bindings, options, game files, program
// file, then the check listing or play. Returns the exit status.
int amain_run(int argc, char** argv);
// The host's fatal path for a memory fault: amain_run gives it to the
// memory image first thing, before any game file is read.
[[noreturn]] void amain_memory_fault(const char* text);
// Once the host has started: points the display's host services at it,
// takes the audio chip's mixer as its audio source and gives the memory
// image its fatal path.
void amain_connect_host();
