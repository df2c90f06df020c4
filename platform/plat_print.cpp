/*
 * Measures the formatted text first, then writes it into a string of that length for plat_print.
 */
#include "plat_print.h"

#include <cstdarg>
#include <string>

void plat_printf(std::FILE* stream, const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string text(size_t(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        plat_print(stream, text.c_str());
    }
    va_end(again);
}
