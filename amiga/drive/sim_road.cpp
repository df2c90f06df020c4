// The stage's road: its selection, the walk along its records with their
// events, the radar zone and the car's record.

#include "ahost.h"
#include "fixed.h"
#include "options.h"
#include "sim.h"
#include "var.h"

#include <initializer_list>

namespace {

// Walks the car along the stage's road and acts on what it passes. The stream holds one byte per
// segment, an index into four-byte records whose byte 1 is the curve and byte 3 the event.
// road_advance covers the way from V_last_position to V_road_position, adding up the curve for
// lateral_physics and running event and heading for the segments it enters. Events start traffic,
// speed limits, surfaces and the radar zone, which can send out the police car.
uint16_t sim_rand16()
{
    return g_sim_hooks.rand16 ? g_sim_hooks.rand16() : 0;
}

bool chance_passes(uint8_t event)
{
    // The event's top two bits set the odds: 0x00 passes every time, 0x40 three times in four,
    // 0x80 half the time, 0xC0 once in four.
    return (sim_rand16() & 0xC0) >= (event & 0xC0);
}

bool within_band(int16_t v)
{
    int16_t a = abs_w(v);
    return a >= 76 && a <= 112;
}

void set_int(uint32_t at, int16_t v)
{
    amem_wr16(at, uint16_t(v));
}

void set_speeds(int8_t v)
{
    var_set(V_speed_limit, int16_t(v));
    // Speed limit v becomes v * 1024 per step, the distance a car at speed v covers (v * 0x10000
    // >> 6). Slot 1 drives a quarter faster; slot 5 is the police car and is left out.
    for (int i : {0, 2, 3, 4}) var_set(V_traffic_a_speed, i, int32_t(v) * 1024);
    var_set(V_traffic_a_speed, 1, int32_t(v) * 1280);
    for (int j = 0; j < 5; ++j) var_set(V_traffic_b_speed, j, int32_t(v) * 1024);
}

void spawn(uint8_t event, int16_t s)
{
    int n = g_original_bugs ? event : (event & 0x3F);
    uint32_t at;
    if (n > 23) {
        if (!var_get(V_spawn_gate_a) || var_get(V_demo_mode)) return;
        // Code 24 lands on slot 0, 25 on slot 1; below, 16 is slot 0 of the oncoming cars.
        at = var_addr(V_traffic_a_pos) + ((4u * uint32_t(n) + 0x3A0) & 0x3FC);
    } else {
        if (!var_get(V_spawn_gate_b) || var_get(V_police_chase_steps) != 0) return;
        at = var_addr(V_traffic_b_pos) + ((4u * uint32_t(n) - 64) & 0xFFFF);
    }
    // A zero whole part marks a free slot, so a car still on the road is not overwritten. The new
    // one starts 40 segments ahead.
    if (amem_rd16(at) == 0) set_int(at, int16_t(s + 40));
}

void slow_down(int32_t loss)
{
    int32_t v = var_get(V_car_speed) - loss;
    var_set(V_car_speed, v < 0 ? 0 : v);
}

void bump_checks(int16_t s)
{
    if (fix_int(var_get(V_car_speed)) <= 23) return;
    int16_t l = fix_int(var_get(V_lateral));
    int16_t lw = var_get(V_road_left_width), rw = var_get(V_road_right_width);
    bool marked = (s & 4) != 0;
    // Bumps at lateral 43 to 61 and -51 to -33. The marked test is true for four segments and
    // false for the next four.
    bool centre = within_band(int16_t(2 * l - 10));
    bool bump = rw > 528 ? (marked && within_band(int16_t(2 * l - 458))) || centre : marked && centre;
    if (bump) var_set(V_bump_flag, -1);
    if (!var_get(V_edge_checked)) return;
    // road_advance sets the flag once per call, so running along the edge costs speed once a step
    // however many segments go by.
    var_set(V_edge_checked, 0);
    if (int16_t(2 * l + lw - 127) <= 0 || int16_t(rw - 3 - 2 * l) <= 0) {
        slow_down(0x3000);
        // During a shift the rpm is not tied to the speed, so it is left alone.
        if (!var_get(V_shifting)) sim_speed_to_rpm();
        var_set(V_bump_flag, -1);
    }
}

void road_event(uint32_t record, int16_t s)
{
    uint8_t event = amem_rd8(record + 3);
    int code = event & 0x3F;
    if (code == 1) {
        if (chance_passes(event)) var_set(V_radar_level, fix_with_int(var_get(V_radar_level), 1));
        return;
    }
    if (code >= 5 && code <= 7) {
        set_speeds(var_get(V_speed_limit_table, code - 5));
        return;
    }
    if (code >= 16 && code <= 29) {
        if (chance_passes(event)) spawn(event, s);
        return;
    }
    // The whole event byte places the patch, top bits included: 0x20 centres on 54, 0x60 on 182.
    if (code >= 32 && code <= 35 && within_band(int16_t(2 * event - 10 - fix_int(var_get(V_lateral)))))
        var_set(V_surface_code, int16_t(event));
    bump_checks(s);
}

void turn_heading(uint32_t record)
{
    int8_t c = int8_t(amem_rd8(record + 1));
    // A curve unit turns the heading by 1/8 degree. A signed byte gives 16 degrees at most, so one
    // wrap keeps it within 0 to 359.
    int32_t h = var_get(V_heading) + int32_t(c) * 8192;
    int16_t i = fix_int(h);
    if (i < 0) i = int16_t(i + 360);
    if (i >= 360) i = int16_t(i - 360);
    var_set(V_heading, fix_with_int(h, i));
}

}  // namespace

void stage_road_select(int stage)
{
    var_set(V_road_records, var_addr(V_road_record_table));
    // The unsigned test sends a negative stage to the last stream too.
    uint32_t stream = ROAD_STREAMS[unsigned(stage) > 3 ? 4 : stage];
    var_set(V_road_stream, stream);
    g_sim.stage_value = int16_t(stage + 4);
    uint32_t i = 1;
    while (amem_rd8(stream + i) != 0xFF)
        if (stream + ++i >= AMEM_SIZE) ahost_fatal("The road of stage %d has no end", stage);
    // The length stops 45 segments short of the end mark: a mark at 1045 gives 1000.
    var_set(V_road_length, int16_t(i - 45));
    uint16_t off = uint16_t(4 * stage);
    g_sim.par_steps = int32_t(amem_rd32(var_addr(V_par_table) + off));
    var_set(V_time_limit_steps, int32_t(amem_rd32(var_addr(V_time_limit_table) + off)));
}

uint32_t road_record_d7(int16_t* segment)
{
    uint32_t records = var_get(V_road_records);
    // The segment is passed by pointer because meeting the end mark moves it back by 45. Out of
    // range gives the first record.
    int16_t s = *segment;
    if (s < 0 || s >= var_get(V_road_length)) return records;
    uint8_t b = amem_rd8(var_get(V_road_stream) + uint32_t(s));
    if (b != 0xFF) return records + 4u * b;
    var_set(V_road_length, int16_t(s - 45));
    *segment = int16_t(s - 45);
    return records;
}

uint32_t road_record_at(int16_t segment)
{
    return road_record_d7(&segment);
}

void curve_integral(uint32_t record)
{
    int8_t c = int8_t(amem_rd8(record + 1));
    uint16_t part = uint16_t(var_get(V_segment_part));
    // A part of 0 stands for the whole segment: curve 4 adds 4.0, and with part 0x8000 it adds
    // 2.0.
    int32_t add = part == 0 ? int32_t(c) * FIX_ONE : int32_t(c) * int32_t(part);
    var_set(V_curve_sum, var_get(V_curve_sum) + add);
}

void road_advance()
{
    var_set(V_edge_checked, -1);
    var_set(V_curve_sum, 0);
    int32_t last = var_get(V_last_position), pos = var_get(V_road_position);
    // A negative last position means no step has been taken yet, so this call just notes the
    // place.
    if (fix_int(last) < 0) {
        var_set(V_last_position, pos);
        return;
    }
    if (fix_int(last) == fix_int(pos)) {
        if (last == pos) return;
        var_set(V_segment_part, int16_t(uint16_t(pos - last)));
        curve_integral(road_record_at(fix_int(last)));
        var_set(V_last_position, pos);
        return;
    }
    // From 10.75 to 12.5 this adds the rest of segment 10, and the loop adds all of 11 and half of
    // 12. At fraction 0xFFFF the rest would be 0, which curve_integral takes as a whole segment,
    // so it is skipped.
    if ((last & 0xFFFF) != 0xFFFF) {
        var_set(V_segment_part, int16_t(uint16_t(~uint32_t(last))));
        curve_integral(road_record_at(fix_int(last)));
    }
    int16_t player = fix_int(pos);
    for (int16_t s = int16_t(fix_int(last) + 1); s <= player; ++s) {
        var_set(V_segment_part, 0);
        var_set(V_last_position, fix_with_int(var_get(V_last_position), s));
        uint32_t record = road_record_d7(&s);
        road_event(record, s);
        turn_heading(record);
        if (s == player) var_set(V_segment_part, int16_t(uint16_t(pos)));
        curve_integral(record);
    }
    var_set(V_last_position, pos);
}

void radar_zone(int32_t position)
{
    if (fix_int(var_get(V_radar_level)) == 0) return;
    // The level grows by 1/32 of the distance, so the zone lasts about 192 segments from 1 to 7.
    var_set(V_radar_level, var_get(V_radar_level) + (var_get(V_step_distance) >> 5));
    int16_t c = fix_int(var_get(V_radar_level));
    if (c >= 5 && fix_int(var_get(V_car_speed)) - var_get(V_speed_limit) - 15 > 0 && !var_get(V_demo_mode) &&
        fix_int(var_get(V_traffic_a_pos, 5)) == 0) {
        var_set(V_traffic_a_pos, 5, position - 30 * FIX_ONE);
        int32_t stage = g_sim.stage_value - 4;
        // Stage 0 gives 0x1B000, the pace of speed 108; later stages add 4 each.
        var_set(V_traffic_a_speed, 5, int32_t(uint32_t(stage * FIX_ONE / 16 + 0x1B000) & ~0xFFu));
    }
    if (c > 6) {
        var_set(V_radar_level, 0);
        var_set(V_radar_flash, 50);
    }
}

void car_record_copy()
{
    uint32_t rec = var_get(V_car_record_file);
    auto w = [rec](uint32_t off) { return int16_t(amem_rd16(rec + off)); };
    var_set(V_max_gear, w(0));
    var_set(V_gauge_scale, w(2));
    var_set(V_redline_rpm, w(4));
    var_set(V_turbo_level, w(6));
    var_set(V_grip_limit, w(8));
    var_set(V_slide_factor, w(10));
    var_set(V_wheel_marker_x, w(12));
    var_set(V_wheel_marker_y, w(14));
    var_set(V_wheel_marker_r, w(16));
    // The tables stay inside the record and are used through pointers, so it must remain in
    // memory. Ratios and knob places have room for seven gears, 0 to 6.
    var_set(V_gear_ratios, rec + 18);
    var_set(V_knob_positions, rec + 32);
    var_set(V_gate_positions, rec + 60);
    var_set(V_gate_moves, rec + 124);
    var_set(V_gate_gears, rec + 268);
    var_set(V_torque_curve, rec + 284);
    var_set(V_gauge_kind, w(364));
    // The two gauge kinds use the same offsets for different data, so the kind decides which set
    // is read.
    if (var_get(V_gauge_kind)) {
        var_set(V_needle_speed_table, rec + 378);
        var_set(V_needle_rpm_table, rec + 808);
        return;
    }
    var_set(V_digit_positions, rec + 366);
    var_set(V_speed_bar_vertical, w(378));
    var_set(V_speed_bar_base, w(380));
    var_set(V_speed_bar_scale, w(384));
    var_set(V_speed_digit_tag, amem_rd32(rec + 386));
    var_set(V_rpm_digit_positions, rec + 796);
    var_set(V_rpm_bar_vertical, w(804));
    var_set(V_rpm_bar_base, w(806));
    var_set(V_rpm_bar_scale, w(810));
    var_set(V_rpm_digit_tag, amem_rd32(rec + 812));
}
