// The CGA adapter's record, the BIOS mode sets and the composition of its
// 320 x 200 four-colour picture.

#include "cga.h"

#include "host.h"
#include "place.h"

#include <cstring>

vid_adapter vid;

// Bit 3 of the index is intensity, bits 2 to 0 red, green and blue; entry 6 is brown, with its
// green halved.
const uint32_t cga_rgbi[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void gfx_init()
{
    // Mode 3 is text, so cga_compose gives black until a mode set; dirty starts at 1 so that this
    // first picture is delivered.
    std::memset(&vid, 0, sizeof vid);
    vid.bios_mode = 3;
    vid.colour_select = 0x30;
    vid.mode_control = 0x29;
    vid.dirty = 1;
    host_set_frame_source(gfx_compose, vk_build.frame_w, vk_build.frame_h);
}

static void set_equipment_display(uint16_t bits)
{
    // Replaces only bits 4 and 5, the display type; bits must stay within 0x30 or it would set
    // others.
    img_set(P_bios_equipment_word, uint16_t((img_get(P_bios_equipment_word) & ~0x30) | bits));
}

// What the BIOS does for a mode set on this card: clear the page, note the
// mode, clear all of screen memory as the card answers, set the palette.
static void bios_mode_set(uint8_t mode)
{
    if constexpr (VK_BUILD == VK_BUILD_HERC) {
        if (vid.herc_config & 2)
            std::memset(vid.video_memory, 0, sizeof vid.video_memory);
    } else {
        std::memset(vid.video_memory, 0, CGA_BANK_BYTES);
        std::memset(vid.video_memory + CGA_BANK, 0, CGA_BANK_BYTES);
    }
    vid.dirty = 1;
    vid.bios_mode = mode;
    img_set(P_bios_video_mode, mode);
    set_equipment_display(0x10);
    // Goes through vid_write to follow the card's own rule: on CGA the 16 KB answer twice, so this
    // also clears the 192 bytes after each bank's 8000 visible ones.
    for (uint32_t o = 0; o < VID_LIMIT; ++o)
        vid_write(uint16_t(o), 0);
    img_set(P_bios_cga_palette, 0x20);
    vid.colour_select = 0x20;
    vid.dirty = 1;
}

void gfx_init_ega() { bios_mode_set(4); }
void gfx_shutdown() { bios_mode_set(3); }

void gfx_herc_init()
{
    set_equipment_display(0x20);
    img_set(P_bios_video_mode, 4);
    img_set(P_bios_cga_palette, 0x30);
    for (int i = 0; i < 12; ++i)
        vid.crtc[i] = img_get(P_herc_crtc_graphics, i);
    // Cleared directly, since vid_write drops every byte while bit 1 of herc_config is off; it is
    // set below.
    std::memset(vid.video_memory, 0, sizeof vid.video_memory);
    vid.dirty = 1;
    vid.bios_mode = 4;
    vid.colour_select = 0x30;
    vid.herc_config = 3;
    vid.mode_control = 0x8A;
}

void gfx_herc_shutdown()
{
    set_equipment_display(0x20);
    std::memset(vid.video_memory, 0, sizeof vid.video_memory);
    vid.dirty = 1;
    img_set(P_bios_video_mode, 7);
    for (int i = 0; i < 12; ++i)
        vid.crtc[i] = img_get(P_herc_crtc_text, i);
    vid.herc_config = 3;
    vid.mode_control = 0x29;
}

bool cga_compose(uint32_t* frame)
{
    if (!vid.dirty)
        return false;
    vid.dirty = 0;
    // Outside modes 4 to 6 the picture is black, and still reported as changed so that it replaces
    // the old one.
    if (vid.bios_mode < 4 || vid.bios_mode > 6) {
        std::memset(frame, 0, sizeof(uint32_t) * 320 * 200);
        return true;
    }
    // With colour_select 0x20, first is 3 and the pixels use entries 0, 3, 5 and 7; with 0x30,
    // intensity adds 8 to the last three, giving 0, 11, 13 and 15.
    const unsigned intensity = vid.colour_select & 0x10 ? 8 : 0;
    const unsigned first = vid.colour_select & 0x20 ? 3 : 2;
    const uint32_t colour[4] = {cga_rgbi[vid.colour_select & 15], cga_rgbi[first + intensity],
                                cga_rgbi[first + 2 + intensity], cga_rgbi[first + 4 + intensity]};
    // The four pixels of every byte value, leftmost in bits 7-6.
    uint32_t quad[256][4];
    // Byte 0x1B, binary 00 01 10 11, becomes colours 0, 1, 2, 3.
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 4; ++k)
            quad[b][k] = colour[(b >> (6 - 2 * k)) & 3];
    for (int y = 0; y < 200; ++y) {
        // Even rows lie in the first bank, odd ones in the second: row 3 starts at 0x2000 + 80.
        const uint8_t* row = vid.video_memory + (y & 1) * CGA_BANK + (y >> 1) * CGA_PITCH;
        uint32_t* out = frame + y * 320;
        for (int c = 0; c < CGA_PITCH; ++c)
            std::memcpy(out + 4 * c, quad[row[c]], sizeof quad[0]);
    }
    return true;
}

bool gfx_compose(uint32_t* frame)
{
    if constexpr (VK_BUILD == VK_BUILD_HERC)
        return herc_compose(frame);
    else
        return cga_compose(frame);
}
