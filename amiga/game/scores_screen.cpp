// The high-score screens: the name entry over the car's logo picture, the
// table with a logo and a colour band for each of the first four places,
// and the credits.

#include "scores.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "amigados.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "shape.h"
#include "textscan.h"
#include "var.h"
#include "video.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WAIT_TICKS = 900;
constexpr int ENTRY_TICKS = 6000;
constexpr int AFTER_ENTRY_TICKS = 60;
constexpr uint32_t PAL_LINE = 12;
constexpr uint32_t COLOR00 = 0x180;
constexpr uint32_t LOGO_TAG = 0x6C6F676F;  // "logo"

uint32_t view_a() { return var_addr(V_view_a); }
uint32_t view_b() { return var_addr(V_view_b); }

bool fire_or_quit() { return joy_fire() != 0 || quit_requested() != 0; }

// The pause every screen ends with: 3 x 20 ms, until fire is let go, 5 x 20 ms.
void settle()
{
    dos_Delay(3);
    while (joy_fire() != 0)
        gfx_WaitTOF();
    dos_Delay(5);
}

int16_t pen_x() { return int16_t(amem_rd16(var_get(V_text_rastport) + RastPort::cp_x)); }

void print_at(int16_t x, int16_t y, const char* text)
{
    text_move(x, y);
    text_print(text);
}

void copy_slot(uint32_t from, uint32_t to)
{
    for (uint32_t k = 0; k < SCORE_SLOT; k++)
        amem_wr8(to + k, amem_rd8(from + k));
}

void put_text(uint32_t slot, const char* text)
{
    const size_t n = std::min<size_t>(std::strlen(text), SCORE_SLOT - 1);
    amem_put(slot, text, n);
    amem_wr8(slot + uint32_t(n), 0);
}

void car_stem(int car, char* out, size_t size)
{
    amem_cstr(amem_rd32(var_addr(V_car_table) + 32 + 4 * uint32_t(car)), out, size);
}

// The place's 32 colours for its band: one hexadecimal value a line from
// "%sLogo.Pal" (a line without digits repeats the one before), else the
// table's own palette.
void band_colours(const char* stem, uint32_t ucl)
{
    char name[100];
    const uint32_t pal = scores_car_file_name(name, sizeof name, stem, "Logo.Pal") ? load_file(name) : 0;
    if (pal == 0) {
        for (int k = 0; k < 32; k++) {
            gfx_CMove(ucl, COLOR00 + 2 * uint32_t(k), uint16_t(var_get(V_score_palette, k)));
            gfx_CBump(ucl);
        }
        return;
    }
    const uint32_t end = pal + var_get(V_last_file_len);
    const uint32_t line = exec_AllocMem(PAL_LINE, MEMF_PUBLIC | MEMF_CLEAR);
    if (line == 0) ahost_fatal("out of memory (logo palette)");
    uint32_t pos = pal;
    int16_t value = 0;
    for (int k = 0; k < 32; k++) {
        uint32_t n = 0;
        for (; pos < end && amem_rd8(pos) >= 32; pos++)
            if (n + 1 < PAL_LINE) amem_wr8(line + n++, amem_rd8(pos));
        amem_wr8(line + n, 0);
        if (pos < end) pos++;
        scan_hex(line, value);
        gfx_CMove(ucl, COLOR00 + 2 * uint32_t(k), uint16_t(value));
        gfx_CBump(ucl);
    }
    exec_FreeMem(line, PAL_LINE);
    free_mem(pal);
}

void draw_logo(const char* stem, int16_t y)
{
    char name[100];
    const uint32_t file = scores_car_file_name(name, sizeof name, stem, "logo.Shp") ? load_file_chip(name) : 0;
    if (file == 0) return;
    const uint32_t shape = find_shape(file, LOGO_TAG);
    if (shape != 0) {
        set_clip_full();
        blit_set_dest(var_addr(V_bitmap_a) + BitMap::Planes);
        blit_shape(shape, 0, 16, y);
    }
    free_mem(file);
}

void score_line(int16_t x, int16_t y, uint32_t score, uint32_t name)
{
    char who[SCORE_SLOT];
    amem_cstr(name, who, sizeof who);
    char line[80];
    std::snprintf(line, sizeof line, "%7" PRId32 "  %s", int32_t(amem_rd32(score)), who);
    print_at(x, y, line);
}

void merge_view_a()
{
    gfx_MakeVPort(view_a(), var_addr(V_viewport_a));
    gfx_MrgCop(view_a());
}

// The time-out's result, apart from every character a key can give: a key
// without one (a Shift pressed before a capital, a cursor or function key)
// gives 0 and is only skipped.
constexpr int ENTRY_GIVEN_UP = -1;

// The character of the next key typed while the name is entered, or
// ENTRY_GIVEN_UP after 100 s without a key or on a quit request. A key
// held down sends its repeats; only those of the key last pressed in the
// entry type (pressed holds its raw code, none at first), so that a key
// held since before the entry opened, above all Space held as fire to
// leave the screen before, types nothing.
int entry_key(int& pressed)
{
    uint32_t waited = 0;
    while (key_available() == 0) {
        if (waited++ >= ENTRY_TICKS || quit_requested() != 0) return ENTRY_GIVEN_UP;
        gfx_WaitTOF();
    }
    const uint32_t key = get_key();
    const int code = int(key & 0x7F);
    if ((key >> 16 & QUAL_REPEAT) == 0)
        pressed = code;
    else if (code != pressed)
        return 0;
    return key_to_ascii(key);
}

}  // namespace

int16_t wait_or_timeout()
{
    for (int i = 0; i < WAIT_TICKS; i++) {
        poll_input();
        if (fire_or_quit()) return 0;
        gfx_WaitTOF();
    }
    return -1;
}

void scores_enter_name(int32_t score, int car, uint32_t names, uint32_t scores, uint32_t texts)
{
    char stem[80], name[100];
    car_stem(car, stem, sizeof stem);
    view_clear(view_b());
    show_view(view_b());
    const uint32_t pic = scores_car_file_name(name, sizeof name, stem, "logo") ? load_file(name) : 0;
    if (pic != 0) {
        ilbm_to_view(pic, view_a());
        free_mem(pic);
    } else {
        // A cleared view's colours are all black, which hid the prompt, the
        // box, the name and its cursor: the table's colours show them as
        // the picture's would.
        view_clear(view_a());
        gfx_LoadRGB4(var_addr(V_viewport_a), var_addr(V_score_palette), 32);
    }
    show_view(view_a());

    int place = 0;
    while (place < SCORE_PLACES && int32_t(amem_rd32(scores + 4 * uint32_t(place))) >= score)
        place++;
    if (place == SCORE_PLACES) return;

    print_at(40, 150, "You have qualified as one");
    print_at(30, 160, "of Velkaromba's best drivers.");
    print_at(25, 180, "Enter your name:");
    const int16_t x = pen_x();
    draw_box_outline(int16_t(x + 2), 170, int16_t(x + 152), 183);
    while (key_available() != 0)
        get_char();
    constexpr int16_t Y = 180;
    text_move(int16_t(x + 5), Y);
    int16_t cols[SCORE_NAME_MAX + 1] = {int16_t(x + 5)};
    char typed[SCORE_NAME_MAX + 1] = {};
    int len = 0, pressed = -1;
    text_cursor();
    for (;;) {
        const int c = entry_key(pressed);
        if (c == ENTRY_GIVEN_UP) {
            text_cursor();
            return;
        }
        if (c == 13) break;
        if (c == 8 && len > 0) {
            text_cursor();
            erase_rect(cols[len - 1], Y - 8, cols[len], Y + 1);
            len--;
            text_move(cols[len], Y);
            text_cursor();
        } else if (c >= 32 && c <= 126 && len < SCORE_NAME_MAX) {
            text_cursor();
            const char one[2] = {char(c), 0};
            text_print(one);
            typed[len++] = char(c);
            cols[len] = pen_x();
            text_cursor();
        }
    }
    if (len == 0) return;
    typed[len] = 0;
    for (int i = SCORE_PLACES - 1; i > place; i--) {
        copy_slot(names + SCORE_SLOT * uint32_t(i - 1), names + SCORE_SLOT * uint32_t(i));
        copy_slot(texts + SCORE_SLOT * uint32_t(i - 1), texts + SCORE_SLOT * uint32_t(i));
        amem_wr32(scores + 4 * uint32_t(i), amem_rd32(scores + 4 * uint32_t(i - 1)));
    }
    put_text(names + SCORE_SLOT * uint32_t(place), typed);
    put_text(texts + SCORE_SLOT * uint32_t(place), stem);
    amem_wr32(scores + 4 * uint32_t(place), uint32_t(score));

    for (int i = 0; i < AFTER_ENTRY_TICKS; i++) {
        poll_input();
        if (fire_or_quit()) return;
        gfx_WaitTOF();
    }
    settle();
}

int16_t scores_show(uint32_t names, uint32_t scores, uint32_t texts)
{
    const uint32_t ucl = exec_AllocMem(UCopList::size, MEMF_PUBLIC | MEMF_CLEAR);
    if (ucl == 0) ahost_fatal("out of memory (high-score copper list)");
    const uint32_t viewport = var_addr(V_viewport_a);
    view_clear(view_a());
    view_clear(view_b());
    gfx_LoadRGB4(viewport, var_addr(V_score_palette), 32);
    show_view(view_b());
    print_at(95, 9, "Velkaromba Top Scores");
    for (int i = 0; i < 4; i++) {
        const int16_t b = int16_t(35 * i);
        const uint32_t score = scores + 4 * uint32_t(i);
        if (amem_rd32(score) == 0) continue;
        char stem[SCORE_SLOT];
        amem_cstr(texts + SCORE_SLOT * uint32_t(i), stem, sizeof stem);
        draw_logo(stem, int16_t(b + 3));
        gfx_CWait(ucl, int16_t(b + 1), 0);
        gfx_CBump(ucl);
        band_colours(stem, ucl);
        score_line(90, int16_t(b + 20), score, names + SCORE_SLOT * uint32_t(i));
    }
    gfx_CWait(ucl, 10000, 255);
    gfx_CBump(ucl);
    amem_wr32(viewport + ViewPort::UCopIns, ucl);
    merge_view_a();
    for (int i = 4; i < SCORE_PLACES; i++) {
        const uint32_t score = scores + 4 * uint32_t(i);
        if (amem_rd32(score) != 0) score_line(90, int16_t(147 + 10 * (i - 4)), score, names + SCORE_SLOT * uint32_t(i));
    }
    const int32_t total = var_get(V_total_score);
    if (total > 0) {
        char line[40];
        const int n = std::snprintf(line, sizeof line, "Your Score : %" PRId32, total);
        print_at(int16_t((40 - n) * 4), 199, line);
    }
    show_view(view_a());
    const int16_t result = wait_or_timeout();
    settle();
    gfx_WaitTOF();
    view_clear(view_a());
    gfx_WaitTOF();
    gfx_FreeVPortCopLists(viewport);
    merge_view_a();
    return result;
}

int16_t credits_show()
{
    view_clear(view_a());
    view_clear(view_b());
    show_view(view_b());
    gfx_LoadRGB4(var_addr(V_viewport_a), var_addr(V_score_palette), 32);
    // The lines run to the list's 0 entry, or to the bottom of the view.
    for (int i = 0; i < 24; i++) {
        const uint32_t at = var_get(V_credit_lines, i);
        if (at == 0) break;
        char line[64];
        amem_cstr(at, line, sizeof line);
        text_set_pen(uint8_t(var_get(V_credit_pens, i)));
        print_at(int16_t((320 - 8 * int(std::strlen(line))) / 2), int16_t(7 + 8 * i), line);
    }
    view_copy_palette(view_a(), view_b());
    view_dissolve(view_a(), view_b());
    const int16_t result = wait_or_timeout();
    settle();
    return result;
}
