// The play-again menu and the high-score screens after a game.

#include "flow.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "amigados.h"
#include "arast.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "options.h"
#include "scores.h"
#include "var.h"
#include "video.h"

#include <initializer_list>

flow_state g_flow = FLOW_START;

namespace {

constexpr uint32_t MENU_TIMEOUT = 3600;  // a minute

void menu_box(uint32_t rp, uint8_t pen)
{
    gfx_SetAPen(rp, pen);
    gfx_RectFill(rp, 38, 86, 281, 113);
}

void draw_menu(int16_t selection)
{
    const uint32_t rp = var_get(V_back_rastport);
    const int16_t baseline = int16_t(amem_rd16(rp + RastPort::TxBaseline));
    gfx_SetAPen(rp, 1);
    // Pen 2 marks the chosen line and pen 3, the colour of the box, the other one: selection 1
    // gives 2 and 3, selection 0 gives 3 and 2. The background pen shows only because
    // play_again_menu has set JAM2.
    gfx_SetBPen(rp, uint8_t(3 - selection));
    gfx_Move(rp, 48, int16_t(baseline + 90));
    gfx_Text(rp, "Play again with the same car", 28);
    gfx_SetBPen(rp, uint8_t(selection + 2));
    gfx_Move(rp, 48, int16_t(baseline + 102));
    gfx_Text(rp, "      Select a new car      ", 28);
    gfx_LoadRGB4(amem_rd32(var_get(V_back_view) + View::ViewPort), var_addr(V_menu_colours), 4);
    show_view(var_get(V_back_view));
    // Twenty DOS ticks, 0.4 seconds, during which a stick still held over cannot switch the line
    // again.
    dos_Delay(20);
}

bool timed_out(uint32_t noted)
{
    // Subtracting unsigned ticks gives the right distance even when the counter has wrapped since
    // it was noted.
    const uint32_t now = uint32_t(var_get(V_vbl_count));
    // The original compares the other way round, so it never fires.
    return g_original_bugs ? noted > now + MENU_TIMEOUT : now - noted > MENU_TIMEOUT;
}

}  // namespace

int16_t play_again_menu()
{
    view_clear(var_get(V_back_view));
    view_clear(var_get(V_front_view));
    // Both buffers need the box and the draw mode, since draw_menu draws into whichever one is at
    // the back.
    for (uint32_t rp : {var_get(V_back_rastport), var_get(V_front_rastport)}) {
        menu_box(rp, 3);
        gfx_SetDrMd(rp, JAM2);
    }
    int16_t selection = 1;
    uint32_t noted = uint32_t(var_get(V_vbl_count));
    draw_menu(selection);
    for (;;) {
        gfx_WaitTOF();
        poll_input();
        if (joy_dir() != 0) {
            selection = int16_t(1 - selection);
            noted = uint32_t(var_get(V_vbl_count));
            draw_menu(selection);
        } else if (joy_fire() != 0 || quit_requested() != 0) {
            // A quit request leaves with whatever line is chosen; choose tests for it again before
            // a game can start.
            break;
        } else if (timed_out(noted)) {
            var_set(V_demo_mode, 1);
            selection = 0;
            break;
        }
    }
    menu_box(var_get(V_front_rastport), 0);
    return selection;
}

int16_t high_scores(int32_t score, int car)
{
    // One cleared block holds scores, texts and names at fixed offsets; it is freed at the end on
    // the quit path too.
    const uint32_t table = exec_AllocMem(SCORE_TABLE_SIZE, MEMF_PUBLIC | MEMF_CLEAR);
    if (table == 0) ahost_fatal("out of memory (high scores)");
    const uint32_t scores = table, texts = table + SCORE_TEXTS_AT, names = table + SCORE_NAMES_AT;
    text_init();
    poll_input();
    int16_t result = 0;
    if (quit_requested() == 0) {
        const int reset = scores_load(names, scores, texts);
        if (quit_requested() == 0) {
            poll_input();
            // Offset 28 is the eighth score in the table. A new score has to beat it; an equal one
            // is not entered.
            if (score > 0 && int32_t(amem_rd32(scores + 28)) < score) {
                scores_enter_name(score, car, names, scores, texts);
                result = scores_show(names, scores, texts);
                scores_save(names, scores, texts, true);
            } else {
                // Only a table that was just reset is written here; it holds
                // nothing the player could lose, so a failure stays silent.
                result = scores_show(names, scores, texts);
                if (reset != 0) scores_save(names, scores, texts, false);
            }
            // Without a last real game the credits follow, and their result replaces the table's,
            // so a time-out there also reaches the caller as -1.
            if (quit_requested() == 0 && g_flow.last_car < 0) result = credits_show();
        }
    }
    text_shutdown();
    poll_input();
    exec_FreeMem(table, SCORE_TABLE_SIZE);
    return result;
}
