#pragma once

#include <string>

// A test stand-in for the archive-memory services the buffers use: blocks
// taken downwards from paragraph 0xA000, and a fatal exit that throws.
struct res_standin_fatal {
    std::string message;
};
void res_standin_reset();
// Segment of the lowest block taken so far (0xA000: none).
unsigned res_standin_bottom();
