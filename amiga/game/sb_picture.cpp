#include "agfx.h"
#include "amem.h"
#include "display.h"
#include "shape.h"
#include "showroom.h"
#include "textscan.h"
#include "video.h"

#include <algorithm>

// The showroom's own picture formats: the ".SB" panel picture, an ILBM
// whose rows from 89 on fill the lower panel, and the ".SS" drive-away
// script. Both come from the player's files, so every read stays inside
// the loaded file and every write inside the panel's planes.

namespace {

constexpr uint64_t SB_WALK_LIMIT = 39999;
constexpr int SB_FIRST_ROW = 89;
// A row of the dropped top part is decoded here; wider rows run on into
// nothing.
constexpr uint32_t SCRATCH_BYTES = 256;

void sb_decode_body(uint32_t bmhd, uint32_t body, uint32_t body_end, uint32_t bitmap)
{
    const int width = amem_rd16(bmhd), height = amem_rd16(bmhd + 2);
    const int planes = std::min<int>(amem_rd8(bmhd + 8), 8);
    const int depth = std::min<int>(amem_rd8(bitmap + BitMap::Depth), 8);
    const uint32_t plane_bytes = uint32_t(amem_rd16(bitmap + BitMap::BytesPerRow)) * amem_rd16(bitmap + BitMap::Rows);
    const int row_bytes = (width + 7) / 8;
    const uint32_t scratch = exec_AllocMem(SCRATCH_BYTES, MEMF_PUBLIC | MEMF_CLEAR);
    if (scratch == 0) return;
    uint32_t pos[8], end[8];
    for (int p = 0; p < planes; p++) {
        // A plane the panel lacks is decoded and dropped.
        pos[p] = p < depth ? amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p)) : 0;
        end[p] = p < depth ? pos[p] + plane_bytes : 0;
    }
    uint32_t src = body;
    for (int row = 0; row < height && src < body_end; row++)
        for (int p = 0; p < planes; p++) {
            if (row >= SB_FIRST_ROW) {
                unpack_byterun1_row(src, pos[p], row_bytes, body_end, end[p]);
                continue;
            }
            uint32_t dst = scratch;
            unpack_byterun1_row(src, dst, row_bytes, body_end, scratch + SCRATCH_BYTES);
        }
    exec_FreeMem(scratch, SCRATCH_BYTES);
}

}  // namespace

void sb_parse_ilbm(uint32_t pic, uint32_t view)
{
    const uint64_t file_end = iff_file_end(pic);
    ilbm_parts parts;
    // The next offset is never below 1: the walk is done in 64 bits.
    iff_walk(pic, file_end, SB_WALK_LIMIT, [&](uint32_t name, uint32_t at, uint32_t, uint32_t len_inside) {
        ilbm_note_chunk(parts, name, at, len_inside);
    });
    if (parts.bmhd == 0 || parts.body == 0) return;
    const uint32_t vp = amem_rd32(view + View::ViewPort);
    const uint32_t panel = vp == 0 ? 0 : amem_rd32(vp + ViewPort::Next);
    const uint32_t rasinfo = panel == 0 ? 0 : amem_rd32(panel + ViewPort::RasInfo);
    const uint32_t bitmap = rasinfo == 0 ? 0 : amem_rd32(rasinfo + RasInfo::BitMap);
    if (bitmap == 0) return;
    sb_decode_body(parts.bmhd, parts.body, parts.body + parts.body_len, bitmap);
    gfx_WaitTOF();
    ilbm_load_palette(panel, parts.palette);
}

void sb_load_ilbm(uint32_t pic, uint32_t view)
{
    if (pic != 0 && amem_rd32(pic) == iff_id("FORM") && amem_rd32(pic + 8) == iff_id("ILBM")) sb_parse_ilbm(pic, view);
}

void showroom_ss_read_script(uint32_t script, uint32_t length, uint32_t shapes_file, uint32_t shapes[DRIVE_SHAPES],
                             int16_t& n, int16_t& m)
{
    std::fill(shapes, shapes + DRIVE_SHAPES, 0u);
    int16_t counts[2] = {0, 0};
    amem_scan_ints(script, counts, 2);
    n = counts[0], m = counts[1];
    uint32_t pos = skip_line(skip_line(script));
    // A script with fewer tags than it claims ends at its last byte.
    const uint32_t end = script + length;
    for (int i = 0; i < n && i < DRIVE_SHAPES && pos + 4 <= end; i++, pos += 5)
        shapes[i] = find_shape(shapes_file, amem_rd32(pos));
}
