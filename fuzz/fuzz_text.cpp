// The game's text files. Byte 0 picks CARS.TXT read into the car-name pool
// by the game's own loader (even), or the reader on its own (odd): lines of
// the lengths bytes 1 to 8 give, read in turn with the integer scans the
// high-score and showroom readers use. The rest is the file.
#include "flow.h"
#include "fuzz_dos.h"
#include "place.h"
#include "textfile.h"

#include <cstring>

namespace {

void read_pieces(const uint8_t* sizes)
{
    flow_text r;
    if (!flow_text_open(&r, "T.TXT")) return;
    char line[256];
    for (int step = 0; step < 64; step++) {
        const uint8_t s = sizes[step % 8];
        int a = 0, b = 0;
        bool more;
        switch (s % 3) {
        case 0: more = flow_text_gets(line, s / 3, &r) != nullptr; break;
        case 1: more = text_scan_int16(&r, &a); break;
        default: more = flow_text_scan_2d(&r, &a, &b) != 0; break;
        }
        if (!more && r.pos >= r.length) break;
    }
    if (r.pos > r.length) __builtin_trap();
    flow_text_close(&r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9) return 0;
    const bool cars = !(data[0] & 1);
    fuzz_dir().write(cars ? "CARS.TXT" : "T.TXT", bytes(data + 9, data + size));

    std::memset(mem, 0, sizeof mem);
    put_image_text(img_addr(P_cars_txt_name), "CARS.TXT");
    fuzz_dos_hosted([&] {
        if (cars)
            load_cars_txt();
        else
            read_pieces(data + 1);
    });
    return 0;
}
