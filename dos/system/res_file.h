#pragma once

// Game files opened by the archive loaders. The file closes itself, so a
// fatal error in the middle of a load (which unwinds on the test machine)
// leaves nothing open.

#include <cstdint>
#include <cstdio>
#include <memory>

struct res_file_close {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using res_file = std::unique_ptr<std::FILE, res_file_close>;

// Opens the game file named by the image text at name for reading; null
// when it is missing or cannot be opened.
res_file res_open(uint32_t name);
