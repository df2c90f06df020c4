// The bounded formatter. Byte 0 is the output size, byte 1 the number of
// arguments (up to 8, bit 7 set for a format read from the image), then 5
// bytes per argument (kind, 32-bit value); the rest is the text area, put at
// the very end of the image so that no text read from it may run past.
// Argument kinds: a number, an image text inside the area, an image text at
// any address, a host text inside the area.
#include "dosfmt.h"
#include "mem.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t out_size = data[0];
    const bool from_image = data[1] & 0x80;
    const size_t count = (data[1] & 0x7F) % 9;
    if (size < 2 + 5 * count) return 0;
    const uint8_t* area = data + 2 + 5 * count;
    const size_t area_size = size - 2 - 5 * count;
    if (area_size > 4096) return 0;
    const uint32_t base = uint32_t(MEM_SIZE - area_size);
    std::memcpy(mem + base, area, area_size);
    const std::string host(reinterpret_cast<const char*>(area), area_size);

    std::vector<dos_arg> args;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* a = data + 2 + 5 * i;
        uint32_t v;
        std::memcpy(&v, a + 1, 4);
        const uint32_t in_area = area_size ? uint32_t(v % area_size) : 0;
        switch (a[0] % 4) {
        case 0: args.emplace_back(int32_t(v)); break;
        case 1: args.push_back(dos_img_text(base + in_area)); break;
        case 2: args.push_back(dos_img_text(v)); break;
        default: args.emplace_back(host.c_str() + in_area); break;
        }
    }

    // The output exactly as large as the caller says (a block of 0 bytes
    // when it says 0), so a write past it shows.
    const std::unique_ptr<char[]> out(new char[out_size]);
    auto format = [&](std::initializer_list<dos_arg> list) {
        return from_image ? dos_format(out.get(), out_size, base, list)
                          : dos_format(out.get(), out_size, host.c_str(), list);
    };
    const std::vector<dos_arg>& a = args;
    size_t n = 0;
    switch (count) {
    case 0: n = format({}); break;
    case 1: n = format({a[0]}); break;
    case 2: n = format({a[0], a[1]}); break;
    case 3: n = format({a[0], a[1], a[2]}); break;
    case 4: n = format({a[0], a[1], a[2], a[3]}); break;
    case 5: n = format({a[0], a[1], a[2], a[3], a[4]}); break;
    case 6: n = format({a[0], a[1], a[2], a[3], a[4], a[5]}); break;
    case 7: n = format({a[0], a[1], a[2], a[3], a[4], a[5], a[6]}); break;
    default: n = format({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}); break;
    }
    if (out_size > 0 && (n >= out_size || out[n] != '\0')) __builtin_trap();
    return 0;
}
