#pragma once

#include <cstdint>

// The game's keyboard and joystick in its own terms: drive codes for the
// simulation, key results for the menus and waits, the hot keys that work
// everywhere, and the line editor. All state lives in the image.
//
// Key result: the character of a BIOS key word when it is not 0, else the
// whole word (Enter 13, Esc 27, Up 0x4800); 0 means no key.
//
// Drive code: 1-8 a direction clockwise from up, 0x10 added for fire, 17
// shift up, 21 shift down, 0xFF00 + character or scan code for a command
// key, 0xFFFF quit, 0 nothing.

inline constexpr uint16_t DRIVE_FIRE = 0x10;
inline constexpr uint16_t DRIVE_SHIFT_UP = 17;
inline constexpr uint16_t DRIVE_SHIFT_DOWN = 21;
inline constexpr uint16_t DRIVE_COMMAND = 0xFF00;
inline constexpr uint16_t DRIVE_QUIT = 0xFFFF;

// Input modes: keyboard only; with the joystick repeating its keys; with
// the joystick giving each key once per change (what the game uses).
inline constexpr uint16_t INPUT_KEYBOARD = 0;
inline constexpr uint16_t INPUT_JOY_REPEAT = 2;
inline constexpr uint16_t INPUT_JOY_ONCE = 4;

// Joystick bits, as joy_state holds them.
inline constexpr uint8_t JOY_UP = 1, JOY_DOWN = 2, JOY_RIGHT = 4, JOY_LEFT = 8;
inline constexpr uint8_t JOY_BUTTON1 = 0x10, JOY_BUTTON2 = 0x20;

void input_set_mode(uint16_t mode);
void kbd_flush();

// The drive code of this step: held keys, or with --bios-keys only the key
// ring (then the same as input_poll_drive_bios).
uint16_t input_poll_drive();
uint16_t input_poll_drive_bios();
// The drive code of one key word; carries out its hot key.
uint16_t drive_key(uint16_t word);

// Takes every waiting word, keeps the last in *word and carries out its hot
// key; the key result or 0.
uint16_t getkey_kbd_ctrl(uint16_t* word);
// One key step without waiting: a key result or 0.
uint16_t getkey();
// Waits for a key, pumping the host.
uint16_t getkey_wait();
// Like getkey_wait, but 0 once the running deadline has passed.
uint16_t getkey_until_deadline();
// Like getkey_until_deadline, but Esc gives 1 and a passed deadline -1.
int menu_key();

// Edits a blank line of length characters (text holds length + 1 bytes) at
// pixel position x, y until Enter, a joystick button or time-out ticks
// without a key; returns 0.
int text_input_line(char* text, int length, int16_t x, int16_t y, uint16_t timeout);

// 0 while the joystick is off; otherwise the gamepad's bits (0 without a
// gamepad), also kept in joy_state.
uint8_t joy_read();
int toupper_c(int c);
