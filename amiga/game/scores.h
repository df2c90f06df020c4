#pragma once

#include <cstddef>
#include <cstdint>

// The table of the eight best drivers, kept in the file "HighScores", and
// its screens: the name entry, the table with a logo and colour band for
// each of the first four places, and the credits. The table is a block of
// exec memory handed over as three addresses: eight score longs, eight
// 40-byte second texts (the car driven) and eight 40-byte names.

inline constexpr int SCORE_PLACES = 8;
inline constexpr uint32_t SCORE_SLOT = 40;
inline constexpr int SCORE_NAME_MAX = 17;
// Offsets in the 672-byte block high_scores allocates.
inline constexpr uint32_t SCORE_TEXTS_AT = 32, SCORE_NAMES_AT = 352, SCORE_TABLE_SIZE = 672;

// 0 when the file was read and its check value matched; 1 when the table
// was reset (missing file or mismatch). After a save that failed, the
// table that was to be saved (0), for as long as the program runs on the
// same disk or folder or until a save succeeds.
int scores_load(uint32_t names, uint32_t scores, uint32_t texts);
// Writes "HighScores" whole or not at all. With tell set, a save that
// fails is told to the player, naming the file and the reason, and the
// game goes on.
void scores_save(uint32_t names, uint32_t scores, uint32_t texts, bool tell);
void scores_enter_name(int32_t score, int car, uint32_t names, uint32_t scores, uint32_t texts);
// -1 after the 15 s time-out, else 0.
int16_t scores_show(uint32_t names, uint32_t scores, uint32_t texts);
int16_t credits_show();
int16_t wait_or_timeout();

// A hexadecimal number, with blanks, a sign and "0x" allowed before it,
// into value; unchanged when there are no digits.
void scan_hex(uint32_t text, int16_t& value);

// The file's check value: a 16-bit shift register, most significant bit
// first, from 0xFFFF through the mask 0x1021 (CRC-16/CCITT-FALSE), over the
// text as big-endian words; an odd last byte is left out.
uint16_t scores_check(const uint8_t* text, size_t length);

// stem followed by suffix into out, false (out empty) when the stem is no
// bare file name, so a name from a file can never leave the game folder.
bool scores_car_file_name(char* out, size_t size, const char* stem, const char* suffix);
