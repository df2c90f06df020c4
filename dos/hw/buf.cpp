// The buffers from the top of memory, below the cache's top and never over
// a buffer still held.
#include "buf.h"

#include "fatal.h"
#include "place.h"

namespace {

// buffer_slots entry: u16 segment (0: free), u16 paragraphs.
uint32_t slot_at(int i) { return img_at(P_buffer_slots, i); }

}  // namespace

uint16_t buf_alloc(uint16_t paragraphs)
{
    int slot = 0;
    while (slot < BUFFER_SLOTS && mem_rd16(slot_at(slot)) != 0)
        slot++;
    if (slot == BUFFER_SLOTS)
        fatal("%s", {dos_img_text(img_addr(P_msg_no_buffer_slot))});
    const int32_t bottom = int32_t(img_get(P_buf_bottom)) - paragraphs;
    if (bottom <= int32_t(img_get(P_cache_top)))
        fatal("%s", {dos_img_text(img_addr(P_msg_buffers_full))});
    img_set(P_buf_bottom, uint16_t(bottom));
    mem_wr16(slot_at(slot), uint16_t(bottom));
    mem_wr16(slot_at(slot) + 2, paragraphs);
    return uint16_t(bottom);
}

void buf_free(uint16_t segment)
{
    int slot = 0;
    while (slot < BUFFER_SLOTS && (segment == 0 || mem_rd16(slot_at(slot)) != segment))
        slot++;
    if (slot == BUFFER_SLOTS)
        fatal("%s", {dos_img_text(img_addr(P_msg_unknown_buffer))});
    mem_wr32(slot_at(slot), 0);
    // The bottom rises over every buffer that is no longer held, and never
    // over one that still is, whatever order they come back in.
    uint32_t bottom = BUF_TOP;
    for (int i = 0; i < BUFFER_SLOTS; i++) {
        const uint16_t s = mem_rd16(slot_at(i));
        if (s != 0 && s < bottom)
            bottom = s;
    }
    if (bottom > img_get(P_buf_bottom))
        img_set(P_buf_bottom, uint16_t(bottom));
}
