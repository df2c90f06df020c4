/*
 * Formats printf-style text into a caller's buffer, terminated whenever size allows.
 */
#include "say.h"

#include <cstdarg>
#include <cstdio>

void say(char* message, size_t size, const char* format, ...)
{
    if (size == 0) return;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, size, format, ap);
    va_end(ap);
}
