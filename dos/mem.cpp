/*
 * Defines the zero-initialised emulated memory and the bounded formatter that fills callers'
 * message buffers.
 */
#include "mem.h"

#include <cstdarg>
#include <cstdio>

uint8_t mem[MEM_SIZE];
uint32_t mem_image_size;

void set_err(char* message, size_t size, const char* format, ...)
{
    if (size == 0)
        return;
    va_list ap;
    va_start(ap, format);
    // Stores at most size - 1 characters plus a NUL, so size 8 keeps seven.
    std::vsnprintf(message, size, format, ap);
    va_end(ap);
}

bool mem_load_exe(const char* path, char* message, size_t size)
{
    set_err(message, size, "cannot read %s: %s", path, "loader not built");
    return false;
}
