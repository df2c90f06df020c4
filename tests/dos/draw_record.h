#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recording stand-in for the drawing operations the input code calls.
struct draw_call {
    enum kind_t {
        text,
        glyph
    } kind;
    std::string str;  // text: what was drawn
    int x, y;
    int n;  // glyph: its number
};

extern std::vector<draw_call> draw_calls;
