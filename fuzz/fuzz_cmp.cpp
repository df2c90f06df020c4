// The CGA game's run-length files: byte 0 picks a ".cmp" archive (even),
// loaded, relocated and searched as the game does, or the packed near-data
// file (odd), unpacked into the data segment and searched; byte 1 is the
// archive's reserve in steps of 64 paragraphs, the rest is the file.
#include "fuzz_dos.h"
#include "place.h"
#include "res_cmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const bool near = data[0] & 1;
    const uint16_t reserve = uint16_t(data[1] << 6);
    const char* file = near ? "NEAR.CMP" : "FUZZ.CMP";
    fuzz_dir().write(file, bytes(data + 2, data + size));
    fuzz_archive_image(file);
    fuzz_dos_hosted([&] {
        uint16_t length;
        const farptr archive = near ? load_packed_near(FUZZ_ARCHIVE_NAME, img_off(P_near_data_area), &length)
                                    : load_archive(FUZZ_ARCHIVE_NAME, reserve);
        res_find_list(archive, FUZZ_KEY_LIST, 0x0E00, 0x0100);
        char key[5] = "E0";
        res_find(archive, key);
    });
    return 0;
}
