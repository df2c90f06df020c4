/*
 * Reports errors through the platform; a fatal message longer than the buffer is cut, and it
 * reaches the error stream before the box opens.
 */
#include "ahost.h"

#include "plat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void ahost_fatal(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "fatal: %s\n", text);
    plat->message_box("Velkaromba", text);
    plat->exit(3);
    std::abort();  // the platform's exit does not come back
}

void ahost_error_box(const char* text) { plat->message_box("Velkaromba", text); }
