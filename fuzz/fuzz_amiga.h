#pragma once

// What the Amiga targets share: the synthetic game's folder, with the
// target's own files beside it, opened as the disk, and the expected
// program loaded into a fresh image.

#include "adisk.h"
#include "amain.h"
#include "options.h"
#include "amiga_game.h"
#include "amem.h"
#include "files.h"
#include "fuzz_common.h"
#include "plat_test.h"
#include "video.h"

#include <string>

// The folder the disk layer reads; a target writes its file here.
inline std::string fuzz_amiga_disk() { return fuzz_dir().path() + "/disk"; }

// A fresh image holding the expected program, as the program starts.
inline void fuzz_amiga_image()
{
    amem_set_fatal(amain_memory_fault);
    static const bytes vk = read_file(fuzz_amiga_disk() + "/vk");
    char message[512];
    if (!amem_load_exe(vk.data(), vk.size(), message, sizeof message)) __builtin_trap();
}

// Writes the game folder with extra files and opens it as the disk; then
// a fresh image.
inline void fuzz_amiga_open(amiga_files extra = {})
{
    amiga_files files = amiga_game_files();
    files.insert(files.end(), extra.begin(), extra.end());
    write_amiga_folder(fuzz_amiga_disk(), files);
    char message[512];
    if (!adisk_open(fuzz_amiga_disk().c_str(), message, sizeof message)) __builtin_trap();
    fuzz_amiga_image();
}

// The game folder opened and the game's two views built, for the targets
// that draw into them.
inline void fuzz_amiga_open_display()
{
    fuzz_amiga_open();
    plat_test_reset();
    display_init();
}

// Writes the fuzz bytes as a picture file, loads it through the file loader
// and hands it to decode; the picture's block must keep its guards, and is
// freed.
template <class F>
void fuzz_amiga_picture(const uint8_t* data, size_t size, F&& decode)
{
    fuzz_dir().write("disk/Fuzz", fuzz_bytes(data, size));
    uint32_t picture = 0;
    fuzz_guard([&] {
        picture = load_file("Fuzz");
        if (picture != 0) decode(picture);
    });
    if (free_mem(picture) != 0) __builtin_trap();
}

// Runs f once without and once with the original game's faults, each on a
// fresh test machine; the game allocator's blocks must stay sound, and all
// are freed after each run.
template <class F>
void fuzz_amiga_both_ways(F&& f)
{
    for (uint8_t bugs = 0; bugs < 2; bugs++) {
        g_original_bugs = bugs;
        plat_test_reset();
        fuzz_guard(f);
        if (free_mem(0xFFFFFFFF) != 0) __builtin_trap();
    }
    g_original_bugs = 0;
}
