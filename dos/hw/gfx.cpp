// The adapter's registers, its mode sets, the palette and the conversion of
// the four planes into the host's colour words.

#include "gfx.h"

#include "host.h"
#include "place.h"

#include <cstring>

ega_adapter ega;

uint32_t ega_colour(uint8_t value)
{
    const uint32_t lo = value & 0x10 ? 0x55 : 0x00;
    uint32_t r = (value & 4 ? 0xAA : 0x00) + lo;
    uint32_t g = (value & 2 ? 0xAA : 0x00) + lo;
    const uint32_t b = (value & 1 ? 0xAA : 0x00) + lo;
    if ((value & 0x17) == 0x06) {  // brown, not dark yellow
        r = 0xAA;
        g = 0x55;
    }
    return (r << 16) | (g << 8) | b;
}

void gfx_set_palette(uint16_t table)
{
    for (int i = 0; i < 16; ++i)
        ega.palette[i] = mem_rd8(img_ds(uint16_t(table + i)));
    ega.overscan = mem_rd8(img_ds(uint16_t(table + 16)));
    ega.dirty = 1;
}

static void load_default_palette() { gfx_set_palette(img_off(P_default_palette)); }

static void clear_planes() { std::memset(ega.planes, 0, sizeof ega.planes); }

static void plain_registers()
{
    ega.map_mask = 15;
    ega.set_reset = 0;
    ega.enable_set_reset = 0;
    ega.rotate_function = 0;
    ega.read_map = 0;
    ega.mode = 0;
    ega.bit_mask = 0xFF;
}

void gfx_init()
{
    clear_planes();
    plain_registers();
    std::memset(ega.latch, 0, sizeof ega.latch);
    load_default_palette();
    host_set_frame_source(gfx_compose, 320, 200);
}

// What the BIOS does when it sets a graphics mode: clear the page through
// the adapter, note the display in the equipment word, then clear all of
// video memory and leave the registers in their plain state.
static void bios_mode_set()
{
    ega.map_mask = 15;
    ega.enable_set_reset = 0;
    ega.rotate_function = 0;
    ega.mode = 2;
    ega.bit_mask = 0xFF;
    for (int o = 0; o < EGA_PAGE; ++o)
        ega_write(uint16_t(o), 0);
    img_set(P_bios_equipment_word, uint16_t((img_get(P_bios_equipment_word) & ~0x30) | 0x10));
    clear_planes();
    plain_registers();
}

void gfx_init_ega()
{
    bios_mode_set();
    load_default_palette();
}

void gfx_shutdown()
{
    bios_mode_set();
    ega.dirty = 1;
}

// Bit k of a plane byte spread to nibble 7 - k: the eight pixels of a byte
// as nibbles, the leftmost pixel lowest. A plane's contribution is this
// shifted by its plane number, so one table serves all four.
static constexpr struct spread_table {
    uint32_t v[256];
    constexpr spread_table() : v()
    {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                if (b & (0x80 >> k))
                    v[b] |= uint32_t(1) << (4 * k);
    }
} spread;

static void expand(uint32_t* frame, const uint32_t colour[16])
{
    // Two neighbouring pixels' colours by the byte of their two nibbles.
    uint64_t pair[256];
    for (int i = 0; i < 256; ++i)
        pair[i] = colour[i & 15] | (uint64_t(colour[i >> 4]) << 32);
    const uint8_t* p0 = ega.planes[0];
    const uint8_t* p1 = ega.planes[1];
    const uint8_t* p2 = ega.planes[2];
    const uint8_t* p3 = ega.planes[3];
    for (int o = 0; o < EGA_PAGE; ++o) {
        const uint32_t idx = spread.v[p0[o]] | (spread.v[p1[o]] << 1) | (spread.v[p2[o]] << 2) |
                             (spread.v[p3[o]] << 3);
        const uint64_t px[4] = {pair[idx & 0xFF], pair[(idx >> 8) & 0xFF], pair[(idx >> 16) & 0xFF],
                                pair[idx >> 24]};
        std::memcpy(frame + 8 * o, px, sizeof px);
    }
}

bool gfx_compose(uint32_t* frame)
{
    if (!ega.dirty)
        return false;
    ega.dirty = 0;
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = ega_colour(ega.palette[i]);
    expand(frame, colour);
    return true;
}
