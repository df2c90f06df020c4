#pragma once

#include <cstdint>

// The driving simulation: the timer's driving tick routine and the stage
// set-up around it. All of its state lives in the image.

// The driving tick routine: the timer's own tick work, the engine pitch,
// and one simulation step on every eighth tick.
void sim_timer_isr();

// Interpolated lookup in sine_table: index and fraction of the angle, the
// data-segment offset of a key table and that table's six keys (no-add,
// then the keys that add 2..6 times the fraction / 256).
uint8_t sinq_interp(uint8_t index, uint8_t fraction, uint16_t key_table, const uint16_t keys[6]);

// Data-segment offset of the car block.
uint16_t car_data_ptr();
// Reads "<car>.bin" from the game folder into the car block (at most its
// 1238 bytes); a file that is missing leaves the block as it was. Returns
// whether the file was opened.
bool sim_load_car_block(const char* car_name);

void stage_init_road_ptr();
void reset_car_state();
void snapshot_sim_state();
void stage_enter_install_isr();
