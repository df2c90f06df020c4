// "Cars.Txt": an optional count line, then one line per car holding the
// car's file stem. The file stays loaded; car_table points at each line,
// whose line end is replaced by a zero byte.

#include "flow.h"

#include "amem.h"
#include "files.h"
#include "options.h"
#include "textscan.h"
#include "var.h"

namespace {

constexpr uint32_t CAR_TABLE_ENTRIES = 32;
static_assert(AV_ADDR(car_table) + CAR_TABLE_ENTRIES + 4 * CAR_SLOTS == AV_ADDR(viewport_a),
              "the car table ends where the first view's records begin");

// The loaded file with a zero byte behind its last one, so every scan of
// its text stops inside it.
uint32_t load_with_end(uint32_t& length)
{
    uint32_t file = load_file("Cars.Txt");
    length = var_get(V_last_file_len);
    if (file == 0 || mem_block_bytes(file) > length) return file;
    const uint32_t copy = alloc_public(length + 1);
    if (copy != 0)
        for (uint32_t i = 0; i < length; i++)
            amem_wr8(copy + i, amem_rd8(file + i));
    free_mem(file);
    return copy;
}

}  // namespace

uint32_t flow_car_line(int car) { return amem_rd32(var_addr(V_car_table) + CAR_TABLE_ENTRIES + 4 * uint32_t(car)); }

void load_cars_txt(int load)
{
    const uint32_t old = var_get(V_cars_txt_cursor);
    if (var_get(V_cars_txt_free_old) != 0 && old != 0 && old != g_flow.cars_block) free_mem(old);
    if (g_flow.cars_block != 0) free_mem(g_flow.cars_block);
    g_flow.cars_block = 0;
    var_set(V_car_count, 0);
    var_set(V_cars_txt_cursor, 0);
    if (load == 0) return;

    uint32_t length = 0;
    const uint32_t file = load_with_end(length);
    if (file == 0) {
        g_flow.cars_txt_missing = 1;
        return;
    }
    g_flow.cars_block = file;
    var_set(V_cars_txt_cursor, file);
    const uint32_t end = file + length;

    uint32_t pos = file;
    int32_t number = 0;
    if (!amem_scan_decimal(pos, number)) return;
    const int16_t count = int16_t(number);
    if (count <= 0) return;
    uint32_t cursor = count <= 29 ? skip_line(file) : file;
    var_set(V_cars_txt_cursor, cursor);

    // No more cars than the table holds: entries beyond it would overwrite
    // the view records that follow it.
    for (int i = 0; i < count && i < CAR_SLOTS; i++) {
        var_set(V_car_count, int16_t(i + 1));
        amem_wr32(var_addr(V_car_table) + CAR_TABLE_ENTRIES + 4 * uint32_t(i), cursor);
        uint32_t p = cursor;
        while (p < end && amem_rd8(p) != '\n' && amem_rd8(p) != 0)
            p++;
        const bool newline = p < end && amem_rd8(p) == '\n';
        cursor = newline ? p + 1 : p;
        if (g_original_bugs) {
            if (cursor > file) amem_wr8(cursor - 1, 0);
        } else if (newline) {
            amem_wr8(p, 0);
        }
        var_set(V_cars_txt_cursor, cursor);
    }
}
