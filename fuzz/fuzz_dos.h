#pragma once

// What the DOS targets share: a host over the test machine on the scratch
// folder for the length of one run, and the image of the archive targets.

#include "archive_builder.h"
#include "fuzz_common.h"
#include "host.h"
#include "keybind.h"
#include "res.h"

#include <cstring>

// Runs f over a host started on the scratch folder; the fatal path ends it
// like a return and shuts the host down itself.
template <class F>
void fuzz_dos_hosted(F&& f)
{
    kb_init(1);
    plat_test_reset().fail_audio = true;
    if (!host_init(fuzz_dir().path().c_str(), 3)) __builtin_trap();
    if (fuzz_guard(f) == -1) host_shutdown();
    kb_set_active(false);
}

// Where the archive targets keep the file's name, and a list of two of the
// fixture archives' keys with its end.
inline constexpr uint32_t FUZZ_ARCHIVE_NAME = 0x0E0000, FUZZ_KEY_LIST = 0x0E0010;

// A cleared image holding the archive code's texts, the name of the file
// and the key list, with the archive cache set up.
inline void fuzz_archive_image(const char* file)
{
    std::memset(mem, 0, sizeof mem);
    put_res_messages();
    mem_init();
    put_image_text(FUZZ_ARCHIVE_NAME, file);
    put_image_text(FUZZ_KEY_LIST, "E000");
    put_image_text(FUZZ_KEY_LIST + 4, "E001");
}
