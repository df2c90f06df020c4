#pragma once

#include <cstdint>

// The title sequence played before every game: the publisher's picture
// with its bull and jingle, the title picture with the car that drives out
// of it, and the bouncing logo with the key help.

// -1 when it played to its end, 1 when fire (or the quit request) cut it
// short.
int16_t run_intro();

void intro_tovarine_bull(uint32_t shapes);
void intro_velkaromba_car(uint32_t shapes);
void intro_velkaromba_logo(uint32_t shapes);

// Walks a 0-ended list of longs: 1 to 5 set the mode (1 at the start), any
// other value is a tag whose shape (mode 1) or mask made in the arena (mode
// 2) goes into the next of the table's table_longs longs; modes 3 to 5
// store nothing, and neither does a full table. Returns the address of the
// ending 0.
uint32_t res_find_list(uint32_t file, uint32_t list, uint32_t table, uint32_t arena, int table_longs);
