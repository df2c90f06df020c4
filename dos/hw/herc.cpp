// The Hercules card's monochrome graphics page: the phosphor colour of the
// monitor and the composition of the 640 x 300 picture, which follows the
// CRTC registers the game loaded.

#include "cga.h"

#include <cstring>

namespace {

struct monitor {
    const char* name;
    uint32_t colour;
};
constexpr monitor mon[] = {{"green", 0x33FF33}, {"amber", 0xFFB000}, {"white", 0xFFFFFF}};

constexpr int HERC_W = 640, HERC_H = 300;

// Every character with bit 5 set, against a name in lower case: upper-case
// letters fold, and so do a few other characters, as the game's own
// comparison lets them.
bool folds_to(const char* given, const char* name)
{
    for (; *given != 0 && *name != 0; ++given, ++name)
        if (char(*given | 0x20) != *name)
            return false;
    return *given == 0 && *name == 0;
}

// The eight pixels of every byte value in the phosphor colour of the table.
struct herc_bits {
    uint32_t colour = 0;
    bool made = false;
    uint32_t px[256][8];
};
herc_bits bits;

void make_bits()
{
    if (bits.made && bits.colour == herc_phosphor)
        return;
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            bits.px[b][k] = b & (0x80 >> k) ? herc_phosphor : 0;
    bits.colour = herc_phosphor;
    bits.made = true;
}

}  // namespace

uint32_t herc_phosphor = 0x33FF33;

bool gfx_set_monitor(const char* name)
{
    for (const monitor& m : mon)
        if (folds_to(name, m.name)) {
            herc_phosphor = m.colour;
            vid.dirty = 1;
            return true;
        }
    return false;
}

bool herc_compose(uint32_t* frame)
{
    if (!vid.dirty)
        return false;
    vid.dirty = 0;
    std::memset(frame, 0, sizeof(uint32_t) * HERC_W * HERC_H);
    const int r1 = vid.crtc[1], r6 = vid.crtc[6];
    if ((vid.mode_control & 0x8A) != 0x8A || (vid.herc_config & 3) != 3 || r6 == 0)
        return true;
    make_bits();
    const int width = r1 * 16 < HERC_W ? r1 * 16 : HERC_W;
    const int line_bytes = width / 8;
    const int lines = (vid.crtc[9] & 31) + 1;
    int row = 0;
    for (int c = 0; c < r6 && row < HERC_H; ++c)
        for (int s = 0; s < lines && row < HERC_H; ++s, ++row) {
            const uint32_t start = uint32_t(c) * r1 * 2 + (s & 3) * CGA_BANK;
            uint32_t* out = frame + row * HERC_W;
            // Bytes past the card's 32 KB show dark.
            const int shown = start >= VID_LIMIT               ? 0
                              : start + line_bytes > VID_LIMIT ? int(VID_LIMIT - start)
                                                               : line_bytes;
            for (int x = 0; x < shown; ++x)
                std::memcpy(out + 8 * x, bits.px[vid.video_memory[start + x]], sizeof bits.px[0]);
        }
    return true;
}
