#pragma once

#include <cstddef>
#include <cstdint>

// The high-score table: eight entries, best first, read from the game
// folder at the end of every game, added to when the points beat the last
// entry, written back and shown. Names and cars are fixed fields of 20
// bytes, not NUL-terminated, padded with blanks or NULs.

inline constexpr int SCORE_ENTRIES = 8;
inline constexpr int SCORE_FIELD = 20;
using score_field = char[SCORE_FIELD];

// The checksum of a table file's entry line: CRC-8 with polynomial 0x07,
// started from seed (the entry's position).
uint8_t score_crc8(const char* bytes, size_t length, uint8_t seed);

// The table as the file holds it: every pair of lines whose checksum fits
// is the next entry; what the file does not give is blank. After a save
// that failed, the table that was to be saved, for as long as the program
// runs or until a save succeeds.
void scores_load(score_field* names, int32_t* scores, score_field* cars);
// Writes the whole table. The old file is replaced only once the new one
// is complete and on the disk; on failure it stays as it was, the player is
// told (in the box the executable's text, on the error stream also which
// file failed and why), and the game goes on.
void scores_save(const score_field* names, const int32_t* scores, const score_field* cars);

// The name entry for points that beat the last entry, with the picture of
// car (an index into car_name_table), then the new entry inserted below
// every entry with as many points or more.
void scores_enter_name(int32_t points, int car, score_field* names, int32_t* scores, score_field* cars);
// The table on the screen until a key or its time-out: 1 for Esc, -1 when
// it timed out, otherwise the key.
int scores_show(const score_field* names, const int32_t* scores, const score_field* cars);
// The whole sequence after a game or an intro that played out: what the
// table's wait gave, or what the credits gave when it timed out.
int high_scores(int32_t points);
