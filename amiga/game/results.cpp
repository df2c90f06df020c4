/*
 * Draws pictures into the back view, gives them a split palette and then shows them; later drawing
 * goes to the front view. stage_results has the text composed, opens the text bitmap, feeds it
 * line by line to results_add_line and closes it before waiting for the player. The results
 * rastport and strip source must be set up by results_bitmap_open before a line is added. The
 * delay and skip variables carry the player's impatience from line to line: fire drops the delay
 * for the rest of the text, and a quit request also skips the last wait. dealership_ending works
 * alone and builds on the cockpit left in the front view.
 */
#include "results.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "amigados.h"
#include "arast.h"
#include "cockpit.h"
#include "frame.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "random.h"
#include "shape.h"
#include "sim.h"
#include "song.h"
#include "textscan.h"
#include "var.h"
#include "video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The results at the gas station and the dealership ending. The results
// text is drawn into a one-plane bitmap of three lines, scrolled up a row
// a step, and copied after every step into a strip of the shown picture.

namespace {

constexpr int STRIP_TOP = 184, STEM_CHARS = 39;
// One plane of 320 by 24 pixels: 40 bytes a row times 24 rows. It must change together with the
// size given to gfx_InitBitMap, and it is also the size handed back when the plane is freed.
constexpr uint32_t RESULTS_PLANE = 960;
// First row of the cockpit in the ending: rows from here down are kept from the front view, and
// the palette splits at the same row.
constexpr int16_t ENDING_COCKPIT = 117;
constexpr uint32_t NOTE = 0x6E6F7465;  // "note"

// Entries of results_texts, in groups of three.
constexpr int OPENING = 0, OVER_FIRST = 12, FAST = 15, QUICK = 18, STEADY = 21, SLOW = 24, OVER_SECOND = 27,
              CLOSING = 30;

bool fire_or_quit() { return joy_fire() != 0 || quit_requested() != 0; }

// Ticks of polls and waits, ended early by fire or the quit request; a
// tick that has begun is waited out.
void wait_ticks(int ticks)
{
    for (int t = 0; t < ticks; t++) {
        poll_input();
        gfx_WaitTOF();
        // Checked after the frame wait, so a positive count takes at least one frame even with
        // fire held, while a count of 0 returns without polling.
        if (fire_or_quit()) return;
    }
}

uint32_t first_viewport(uint32_t view) { return amem_rd32(view + View::ViewPort); }

uint32_t view_bitmap(uint32_t view)
{
    return amem_rd32(amem_rd32(first_viewport(view) + ViewPort::RasInfo) + RasInfo::BitMap);
}

void merge(uint32_t view)
{
    // MakeVPort rebuilds the viewport's own copper lists and MrgCop joins them into the view's, so
    // a newly hung or freed user copper list takes effect only after both, in this order.
    gfx_MakeVPort(view, first_viewport(view));
    gfx_MrgCop(view);
}

int view_index(uint32_t view) { return view == var_addr(V_view_b) ? 1 : 0; }

// A comment of the program; false when it is empty there.
bool program_text(int entry, char* text)
{
    amem_cstr(var_get(V_results_texts, entry), text, RESULTS_LINE);
    return text[0] != 0;
}

// A split palette from line on, hung on the view's first viewport.
void split_copper(uint32_t view, const char* what, uint32_t colours, int16_t line, bool sprites)
{
    const uint32_t list = exec_AllocMem(UCopList::size, MEMF_CHIP | MEMF_CLEAR);
    if (list == 0) ahost_fatal("out of memory (%s copper list)", what);
    if (sprites) ucop_sprite_pointers(list);
    ucop_palette_split(list, colours, line);
    amem_wr32(first_viewport(view) + ViewPort::UCopIns, list);
    merge(view);
}

}  // namespace

int results_compose(int32_t speed, int16_t seconds, int32_t points, int16_t limit, int k,
                    char lines[RESULTS_HEAD_LINES][RESULTS_LINE], bool& over)
{
    // A time equal to the limit is still in time.
    over = limit < seconds;
    const int first = over ? OVER_FIRST + k : OPENING + k;
    // In time, the second comment follows the speed: 106 and up is FAST, 96 to 105 QUICK, 66 to 95
    // STEADY, below that SLOW. Speed 100 with k 1 picks entry 19. Over the limit the speed plays
    // no part.
    const int second = over ? OVER_SECOND + k : (speed > 105 ? FAST : (speed >= 96 ? QUICK : (speed >= 66 ? STEADY : SLOW))) + k;
    int n = 0;
    // An empty comment leaves n alone, so the next line is written over its slot and the result
    // has no gaps. With both comments present the count reaches 6, which is RESULTS_HEAD_LINES.
    if (program_text(first, lines[n])) n++;
    if (program_text(second, lines[n])) n++;
    std::snprintf(lines[n++], RESULTS_LINE, "Your average speed was %ld and it took", long(speed));
    // 59 gives "59 seconds", 75 gives "1 minute and 15 seconds" and 130 gives "2 minutes and 10
    // seconds".
    if (seconds < 60)
        std::snprintf(lines[n++], RESULTS_LINE, "you %2d seconds.", seconds);
    else if (seconds < 120)
        std::snprintf(lines[n++], RESULTS_LINE, "you %2d minute and %02d seconds.", 1, seconds % 60);
    else
        std::snprintf(lines[n++], RESULTS_LINE, "you %2d minutes and %02d seconds.", seconds / 60, seconds % 60);
    std::snprintf(lines[n++], RESULTS_LINE, "That kind of time is worth");
    std::snprintf(lines[n++], RESULTS_LINE, "%ld points.", long(points));
    return n;
}

void results_bitmap_open()
{
    const uint32_t bm = exec_AllocMem(BitMap::size, MEMF_PUBLIC | MEMF_CLEAR);
    const uint32_t plane = bm == 0 ? 0 : exec_AllocMem(RESULTS_PLANE, MEMF_CHIP | MEMF_CLEAR);
    // Without its plane the text would be drawn over address 0.
    if (plane == 0) ahost_fatal("out of memory (results bitmap)");
    gfx_InitBitMap(bm, 1, 320, 24);
    amem_wr32(bm + BitMap::Planes, plane);
    const uint32_t rp = var_addr(V_results_rastport);
    gfx_InitRastPort(rp);
    amem_wr32(rp + RastPort::BitMap, bm);
    gfx_SetAPen(rp, 1);
    // JAM2 also writes the background of the characters, so new text replaces what was under it.
    gfx_SetDrMd(rp, JAM2);
    var_set(V_results_strip_source, plane);
}

void results_bitmap_close()
{
    const uint32_t rp = var_addr(V_results_rastport);
    const uint32_t bm = amem_rd32(rp + RastPort::BitMap);
    if (bm == 0) return;
    // The plane goes first, since its address is read from the bitmap structure freed next.
    // Clearing the rastport's pointer afterwards makes a second close return early.
    exec_FreeMem(amem_rd32(bm + BitMap::Planes), RESULTS_PLANE);
    exec_FreeMem(bm, BitMap::size);
    amem_wr32(rp + RastPort::BitMap, 0);
}

void results_strip_copy()
{
    const int x0 = var_get(V_results_strip_x), y0 = var_get(V_results_strip_y) + STRIP_TOP;
    const int width = var_get(V_results_strip_width), height = var_get(V_results_strip_height);
    if (width <= 0 || height <= 0) return;
    const uint32_t bm = amem_rd32(var_get(V_front_rastport) + RastPort::BitMap);
    if (bm == 0) return;
    const int bpr = amem_rd16(bm + BitMap::BytesPerRow), rows = amem_rd16(bm + BitMap::Rows);
    const int depth = std::min<int>(amem_rd8(bm + BitMap::Depth), 8);
    // Source rows are padded to whole 16-bit words: a width of 320 gives 40 bytes, the row size of
    // the results plane.
    const uint32_t src_bpr = uint32_t((width + 15) / 16) * 2;
    const uint8_t mask = var_get(V_results_strip_mask), colour = var_get(V_results_strip_colour);
    // Only the part inside the bitmap is visited.
    const int xa = std::max(x0, 0), xb = std::min(x0 + width, bpr * 8);
    const int ya = std::max(y0, 0), yb = std::min(y0 + height, rows);
    uint32_t src = var_get(V_results_strip_source);
    int sources = var_get(V_results_strip_planes);
    for (int p = 0; p < depth; p++) {
        // A plane takes source pixels only if its mask bit is set and a source plane is left;
        // otherwise it is filled with its bit of the colour. With mask 5 and one source plane,
        // plane 0 gets the text and plane 2 the plain colour bit.
        const bool sourced = (mask >> p & 1) && sources > 0;
        const uint32_t plane = amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p));
        for (int y = ya; y < yb; y++)
            for (int x = xa; x < xb; x++) {
                bool on = colour >> p & 1;
                if (sourced) {
                    // Counted from the unclipped corner, so a strip that starts left of or above
                    // the bitmap loses its hidden part instead of shifting.
                    const uint32_t sx = uint32_t(x - x0), sy = uint32_t(y - y0);
                    on = amem_rd8(src + sy * src_bpr + sx / 8) >> (7 - sx % 8) & 1;
                }
                const uint32_t at = plane + uint32_t(y * bpr + x / 8);
                const uint8_t bit = uint8_t(0x80 >> (x % 8)), v = amem_rd8(at);
                amem_wr8(at, on ? uint8_t(v | bit) : uint8_t(v & ~bit));
            }
        if (sourced) {
            // Source planes lie one after another at the full, unclipped height, and only a plane
            // that was used moves the pointer on.
            src += src_bpr * uint32_t(height);
            sources--;
        }
    }
}

void results_add_line(const char* text)
{
    const uint32_t rp = var_addr(V_results_rastport);
    // The text goes into the lowest of the three lines, rows 16 to 23. The eight one-row scrolls
    // below lift it to rows 8 to 15 and leave the lowest line free for the next call.
    gfx_Move(rp, 0, int16_t(amem_rd16(rp + RastPort::TxBaseline) + 16));
    gfx_Text(rp, text, int(std::strlen(text)));
    for (int step = 0; step < 8; step++) {
        // A delay set to 0 here stays 0 for the lines that follow, until stage_results sets it
        // again. Fire only hurries the text; the quit request also sets the skip flag.
        if (joy_fire() != 0) {
            var_set(V_results_delay, 0);
        } else if (quit_requested() != 0) {
            var_set(V_results_skip, 1);
            var_set(V_results_delay, 0);
        } else if (var_get(V_results_skip) != 0) {
            var_set(V_results_delay, 0);
        }
        gfx_ScrollRaster(rp, 0, 1, 0, 0, 319, 23);
        results_strip_copy();
        wait_ticks(var_get(V_results_delay) * 5 + 1);
    }
    wait_ticks(var_get(V_results_delay) * 40);
}

uint8_t stage_results(int car, int32_t speed, int16_t seconds, int32_t points, int16_t limit)
{
    song_play_velkgas();
    var_set(V_cars_left, var_get(V_cars_left) + 2);
    var_set(V_results_skip, 0);
    char stem[STEM_CHARS + 1], name[STEM_CHARS + 8];
    amem_cstr(amem_rd32(var_addr(V_car_table) + 32 + 4 * uint32_t(car)), stem, sizeof stem);
    std::snprintf(name, sizeof name, "%sgas", stem);
    const uint32_t pic = load_file(name);
    const uint32_t back = var_get(V_back_view);
    if (pic == 0)
        view_clear(back);
    else
        ilbm_to_view(pic, back);
    free_mem(pic);
    split_copper(back, "gas station", var_addr(V_split_colours), var_get(V_split_line), false);
    const uint32_t gas = load_file_chip("pics/gas.shp");
    if (gas != 0) draw_shape_on_view(find_shape(gas, var_get(V_gas_shape_tags, g_sim.stage_index)), back);
    free_mem(gas);
    show_view(back);

    // One pick serves both head comments, so they come from the same place in their groups.
    const int k = rand16() % 3;
    var_set(V_results_delay, 1);
    char lines[RESULTS_HEAD_LINES][RESULTS_LINE];
    bool over = false;
    const int n = results_compose(speed, seconds, points, limit, k, lines, over);
    // The flag is only ever set here, so a game already over stays over even when this stage was
    // in time.
    if (over) var_set(V_game_over, 1);
    results_bitmap_open();
    wait_ticks(30);
    for (int i = 0; i < n; i++) results_add_line(lines[i]);
    // The closing comment is picked as it comes, like the game's.
    char closing[RESULTS_LINE];
    // The random number is drawn only while the game goes on, as the test before it stops the
    // evaluation.
    if (var_get(V_game_over) == 0 && program_text(CLOSING + rand16() % 3, closing)) results_add_line(closing);
    results_add_line("Press the joystick button to continue");
    results_bitmap_close();
    while (var_get(V_results_skip) == 0) {
        dos_Delay(1);
        poll_input();
        if (joy_fire() != 0) break;
        if (quit_requested() != 0) var_set(V_results_skip, 1);
    }
    fade_out_palette(1, var_addr(V_split_colours), var_get(V_split_line));
    const uint32_t front = var_get(V_front_view);
    // Releases the split palette's copper list along with the viewport's other lists; the merge
    // after it rebuilds the display without the split.
    gfx_FreeVPortCopLists(first_viewport(front));
    merge(front);
    view_copy(var_get(V_back_view), front);
    // The gate flag is kept per view, so it has to follow the picture just copied from back to
    // front.
    const uint8_t gate = var_get(V_gate_drawn, view_index(var_get(V_back_view)));
    var_set(V_gate_drawn, view_index(front), gate);
    // After a lost game all 32 colours of the drive palette are left black.
    if (var_get(V_game_over) != 0)
        for (int i = 0; i < 32; i++) var_set(V_drive_palette, i, 0);
    return gate;
}

void dealership_ending()
{
    var_set(V_drive_arena, arena_new(5000));
    load_cockpit_shapes();
    sprites_init();
    const uint32_t pic = load_file("pics/EndGame");
    if (pic == 0) {
        free_mem(var_get(V_drive_arena));
        var_set(V_drive_arena, 0);
        return;
    }
    const uint32_t back = var_get(V_back_view), front = var_get(V_front_view);
    ilbm_to_view(pic, back);
    const uint32_t from = view_bitmap(front), to = view_bitmap(back);
    const uint32_t bpr = amem_rd16(from + BitMap::BytesPerRow);
    const int rows = amem_rd16(from + BitMap::Rows);
    // Copies the cockpit rows of five planes under the ending picture. The offset comes from the
    // front bitmap's row size, so both bitmaps must share the same layout.
    for (uint32_t p = 0; p < 5; p++)
        for (int row = ENDING_COCKPIT; row < rows; row++)
            for (uint32_t i = 0; i < bpr; i++) {
                const uint32_t off = uint32_t(row) * bpr + i;
                amem_wr8(amem_rd32(to + BitMap::Planes + 4 * p) + off, amem_rd8(amem_rd32(from + BitMap::Planes + 4 * p) + off));
            }
    free_mem(pic);
    const uint32_t shapes = load_file_chip("pics/EndGame.Shp");
    const uint32_t note = find_shape(shapes, NOTE);
    redraw_cockpit_back();
    // The remembered readings become -1, so the zero speed set below differs from the last one
    // shown.
    var_set(V_gauge_last_speed, -1);
    for (int i = 0; i < 4; i++) var_set(V_gauge_cache, i, -1);
    var_set(V_car_speed, 0);
    var_set(V_engine_rpm, 0);
    // The gauges must be aimed at the back bitmap before update_gauges draws them, so that they
    // are in place when the view is shown.
    blit_set_dest(to + BitMap::Planes);
    update_gauges();
    split_copper(back, "ending", var_addr(V_drive_palette), ENDING_COCKPIT, true);
    show_view(back);
    if (var_get(V_knob_visible) != 0) {
        const uint32_t pos = var_get(V_knob_positions), knob = var_get(V_knob_shape);
        const int x = int16_t(amem_rd16(pos)) - int16_t(amem_rd16(knob + 4)) + 128;
        const int y = int16_t(amem_rd16(pos + 2)) - int16_t(amem_rd16(knob + 6)) + 44;
        var_set(V_knob_x, x);
        var_set(V_knob_y, y);
        const int y_end = y + amem_rd16(knob + Shape::Rows);
        // Sprites 4 and 5 share the left 16 pixels and 6 and 7 the next 16, with the flag set for
        // the odd one of each pair.
        for (int s = 4; s < 8; s++)
            sprite_set_segment(var_get(V_knob_segment, s - 4), s < 6 ? x : x + 16, y, y_end, s % 2 == 1, s);
    }
    wait_ticks(300);
    draw_shape_on_view(note, var_get(V_front_view));
    // The note's shape lies inside this file, so it is freed only after the drawing.
    free_mem(shapes);
    dos_Delay(10);
    while (!fire_or_quit()) {
        gfx_WaitTOF();
        poll_input();
    }
    free_mem(var_get(V_drive_arena));
    var_set(V_drive_arena, 0);
}
