#pragma once

// Game files opened by the archive loaders.

#include "host_files.h"

#include <cstdint>

// Opens the game file named by the image text at name for reading; null
// when it is missing or cannot be opened.
host_file res_open(uint32_t name);
