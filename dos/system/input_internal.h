#pragma once

#include <cstdint>

// What the input files share among themselves; not for the game.

// Control characters of the hot keys and the keys the input code names.
inline constexpr uint8_t CHAR_CTRL_J = 10, CHAR_CTRL_K = 11, CHAR_CTRL_P = 16;
inline constexpr uint8_t CHAR_CTRL_Q = 17, CHAR_CTRL_S = 19;
inline constexpr uint8_t CHAR_BACKSPACE = 8, CHAR_ENTER = 13, CHAR_ESC = 27;

// One key step: the key result (0 for none), and for a key from the ring
// the word it came from.
struct input_key {
    uint16_t key;
    uint16_t word;
    bool from_ring;
};

input_key input_key_step();
// Holds the game until a key step gives a key; returns that step.
input_key input_pause();
// Empties the key ring into *word (the last word wins); false when it was
// already empty.
bool input_take_last(uint16_t* word);
// Carries out Ctrl+J, Ctrl+K, Ctrl+Q or Ctrl+S; false for any other
// character.
bool input_hot_key(uint8_t c);

// The gamepad as a direction (joystick bits) and buttons (bit 0 button 1,
// bit 1 button 2); false when no gamepad is open.
bool input_joy_sample(uint8_t* dir, int* buttons);
// Direction and buttons as joy_state holds them.
uint8_t input_joy_bits(uint8_t dir, int buttons);
