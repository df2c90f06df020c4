/*
 * Hands the bytes to the stream unchanged, with no line break added.
 */
#include "plat_print.h"

void plat_print(std::FILE* stream, const char* text) { std::fputs(text, stream); }
