#pragma once

#include <cstddef>
#include <cstdint>

// The game's files, from an AmigaDOS floppy image (Old or Fast File System)
// or from a folder of the files copied off the disk. Names are AmigaDOS
// paths ("df0:pics/Title2", "Cars.Txt") matched without regard to case.
// Files the game saves go beside the image, into "<image> files", and are
// read from there first; the image itself is never written.

// The path is taken as the system writes it (plat_native): adisk_source
// and every message name it so.
bool adisk_open(const char* path, char* message, size_t message_size);
// The whole file in a buffer of at least one byte, released with free(); or
// null when it is missing, malformed or short.
uint8_t* adisk_read(const char* name, size_t* length);
// Saves a file whole or not at all; on failure, message (when given) names
// the file or folder that failed and why.
bool adisk_write(const char* name, const void* data, size_t length, char* message = nullptr,
                 size_t message_size = 0);
using adisk_list_fn = void (*)(const char* path, void* user);
void adisk_list(adisk_list_fn callback, void* user);
// The opened image or folder, or "".
const char* adisk_source();
void adisk_close();
// folder and name joined as the system writes paths (plat_join) when name
// exists there, else folder and the entry that equals name without regard
// to ASCII case (the first by byte order), else null. The result is
// released with free().
char* find_in_dir(const char* folder, const char* name);
