#pragma once

#include <cstddef>

// Formats a failure text into the caller's message buffer, cut at its size.
void say(char* message, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
