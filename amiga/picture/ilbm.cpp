#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "display.h"
#include "files.h"
#include "var.h"
#include "video.h"

#include <algorithm>

// IFF ILBM pictures with the game's "CMP2" chunk (the palette below a split
// line). Every read is held inside the FORM, and the FORM inside the block
// the file was loaded into, and every write inside the destination plane,
// whatever the chunk lengths and the header say.

namespace {

constexpr uint64_t WALK_LIMIT = 39998;
constexpr uint32_t BMHD_READ = 9;

uint16_t rgb4(uint32_t at)
{
    return uint16_t((amem_rd8(at) & 0xF0) << 4 | (amem_rd8(at + 1) & 0xF0) | amem_rd8(at + 2) >> 4);
}

// The game counts the chunk's triplets from its whole length, split line
// and all; only those that lie inside the FORM are read.
void cmp2_colours(uint32_t at, uint32_t len, uint32_t len_inside)
{
    if (len_inside < 2) return;
    var_set(V_split_line, amem_rd16(at + 8));
    const uint32_t inside = len_inside < 4 ? 0 : (len_inside - 4) / 3;
    const uint32_t n = std::min({len / 3, inside, uint32_t(32)});
    for (uint32_t j = 0; j < n; j++) var_set(V_split_colours, int(j), rgb4(at + 12 + 3 * j));
}

}  // namespace

uint64_t iff_file_end(uint32_t file)
{
    const uint64_t form_end = uint64_t(amem_rd32(file + 4)) + 8;
    const uint32_t block = mem_block_bytes(file);
    return block == 0 ? form_end : std::min<uint64_t>(form_end, block);
}

uint32_t iff_next_chunk(uint32_t file, uint32_t offset)
{
    return (offset + amem_rd32(file + offset + 4) + 9) & ~1u;
}

void cmap_to_rgb4(uint32_t chunk, uint32_t len_inside, uint16_t table[32])
{
    for (int k = 0; k < 8; k++)
        for (int i = 0; i < 3; i++) table[4 * k + i] = uint16_t(var_get(V_cmap_defaults, i));
    const uint32_t n = std::min<uint32_t>(len_inside / 3, 32);
    for (uint32_t j = 0; j < n; j++) table[j] = rgb4(chunk + 8 + 3 * j);
}

void unpack_byterun1_row(uint32_t& src, uint32_t& dst, int count, uint32_t src_end, uint32_t dst_end)
{
    auto put = [&](uint8_t b) {
        if (dst < dst_end) amem_wr8(dst, b);
        dst++;
    };
    for (int out = 0; out < count && src < src_end;) {
        const int8_t c = int8_t(amem_rd8(src++));
        if (c >= 0) {
            for (int k = 0; k <= c && src < src_end; k++, out++) put(amem_rd8(src++));
        } else if (c != -128) {
            if (src >= src_end) return;
            const uint8_t b = amem_rd8(src++);
            for (int k = 0; k < 1 - c; k++, out++) put(b);
        }
    }
}

bool ilbm_note_chunk(ilbm_parts& parts, uint32_t name, uint32_t at, uint32_t len_inside)
{
    if (name == iff_id("CMAP")) {
        cmap_to_rgb4(at, len_inside, parts.palette);
    } else if (name == iff_id("BMHD")) {
        // Width, height and, 8 bytes in, the number of planes.
        if (len_inside >= BMHD_READ) parts.bmhd = at + 8;
    } else if (name == iff_id("BODY")) {
        parts.body = at + 8;
        parts.body_len = len_inside;
    } else {
        return false;
    }
    return true;
}

void ilbm_to_view(uint32_t pic, uint32_t view)
{
    view_clear(view);
    if (amem_rd32(pic) != iff_id("FORM") || amem_rd32(pic + 8) != iff_id("ILBM")) return;
    ilbm_parts parts;
    iff_walk(pic, iff_file_end(pic), WALK_LIMIT, [&](uint32_t name, uint32_t at, uint32_t len, uint32_t len_inside) {
        if (ilbm_note_chunk(parts, name, at, len_inside)) return;
        if (name == iff_id("CMP2")) cmp2_colours(at, len, len_inside);
    });
    const uint32_t bmhd = parts.bmhd, body = parts.body, body_len = parts.body_len;
    if (bmhd == 0 || body == 0) return;
    const uint32_t bm = amem_rd32(amem_rd32(amem_rd32(view + View::ViewPort) + ViewPort::RasInfo) + RasInfo::BitMap);
    const int width = amem_rd16(bmhd), height = amem_rd16(bmhd + 2);
    const int planes = std::min<int>(amem_rd8(bmhd + 8), 8);
    const int depth = std::min<int>(amem_rd8(bm + BitMap::Depth), 8);
    const uint32_t plane_bytes = uint32_t(amem_rd16(bm + BitMap::BytesPerRow)) * amem_rd16(bm + BitMap::Rows);
    uint32_t pos[8], end[8];
    for (int p = 0; p < planes; p++) {
        // A plane the bitmap lacks is decoded and dropped.
        pos[p] = p < depth ? amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p)) : 0;
        end[p] = p < depth ? pos[p] + plane_bytes : 0;
    }
    uint32_t src = body;
    const uint32_t src_end = body + body_len;
    for (int row = 0; row < height && src < src_end; row++)
        for (int p = 0; p < planes; p++) unpack_byterun1_row(src, pos[p], (width + 7) / 8, src_end, end[p]);
    gfx_WaitTOF();
    ilbm_load_palette(amem_rd32(view + View::ViewPort), parts.palette);
}

void ilbm_load_palette(uint32_t viewport, const uint16_t palette[32])
{
    const uint32_t buf = exec_AllocMem(64, MEMF_PUBLIC | MEMF_CLEAR);
    if (buf == 0) ahost_fatal("Out of memory for a picture's colours.");
    for (int i = 0; i < 32; i++) amem_wr16(buf + 2 * uint32_t(i), palette[i]);
    gfx_LoadRGB4(viewport, buf, 32);
    exec_FreeMem(buf, 64);
}
