#pragma once

// Scriptable stand-ins for what the simulation calls in the input, archive
// and drawing modules: a queue of drive codes, a scripted rand8 sequence,
// and records of the name-list lookups and buffers asked for.

#include "mem.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

void standin_reset();
// Appended to the queue; an empty queue gives 0 (nothing pressed).
void standin_codes(std::initializer_list<uint16_t> codes);
void standin_code_repeat(uint16_t code, int n);
// Appended; an empty sequence gives 0xFF (every chance succeeds).
void standin_rand(std::initializer_list<uint8_t> values);
int standin_rand_calls();

struct standin_find {
    farptr archive;
    uint32_t names;  // linear address of the list
    uint16_t segment, offset;
};
const std::vector<standin_find>& standin_finds();

struct standin_buffer {
    uint16_t width, rows, planes;
    farptr desc;
};
const std::vector<standin_buffer>& standin_buffers();
