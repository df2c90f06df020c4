// Archives of the EGA game: byte 0 picks a raw archive (even) or a ".pes"
// file (odd), byte 1 the reserve in steps of 64 paragraphs, the rest is the
// file. It is loaded, relocated and searched the way the game does, in an
// image holding the archive code's texts and over a host on the test
// machine.
#include "archive_builder.h"
#include "fuzz_common.h"
#include "host.h"
#include "keybind.h"
#include "res.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const bool packed = data[0] & 1;
    const uint16_t reserve = uint16_t(data[1] << 6);
    const char* file = packed ? "fuzz.pes" : "fuzz.dat";
    fuzz_dir().write(file, bytes(data + 2, data + size));

    std::memset(mem, 0, sizeof mem);
    put_res_messages();
    mem_init();
    constexpr uint32_t name = 0x0E0000;
    put_image_text(name, file);
    constexpr uint32_t names = 0x0E0010;  // a name list: two keys and its end
    put_image_text(names, "E000");
    put_image_text(names + 4, "E001");
    kb_init(1);
    plat_test_reset().fail_audio = true;
    if (!host_init(fuzz_dir().path().c_str(), 3)) __builtin_trap();
    const int status = fuzz_guard([&] {
        const farptr archive = packed ? load_archive(name, reserve) : load_raw_archive(name, reserve);
        res_find_list(archive, names, 0x0E00, 0x0100);
        char key[5] = "E0";
        res_find(archive, key);
    });
    if (status == -1) host_shutdown();
    kb_set_active(false);
    return 0;
}
