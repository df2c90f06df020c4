// Archives of the EGA game: byte 0 picks a raw archive (even) or a ".pes"
// file (odd), byte 1 the reserve in steps of 64 paragraphs, the rest is the
// file. It is loaded, relocated and searched the way the game does, in an
// image holding the archive code's texts and over a host on the test
// machine.
#include "fuzz_dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const bool packed = data[0] & 1;
    const uint16_t reserve = uint16_t(data[1] << 6);
    const char* file = packed ? "fuzz.pes" : "fuzz.dat";
    fuzz_dir().write(file, bytes(data + 2, data + size));
    fuzz_archive_image(file);
    fuzz_dos_hosted([&] {
        const farptr archive =
            packed ? load_archive(FUZZ_ARCHIVE_NAME, reserve) : load_raw_archive(FUZZ_ARCHIVE_NAME, reserve);
        res_find_list(archive, FUZZ_KEY_LIST, 0x0E00, 0x0100);
        char key[5] = "E0";
        res_find(archive, key);
    });
    return 0;
}
