#pragma once

#include <cstdint>

// What the game calls in place of the input device and the joystick port:
// the input vertical-blank server that counts ticks and feeds gate shifting
// (input_server.cpp), the queue of typed keys and their characters
// (input_keys.cpp), the joystick in the game's codes (input_joystick.cpp)
// and the hot keys polled while the game waits (input_hotkeys.cpp). Their
// state is in the image's game variables.

// The gate hook the input server calls with the new gate cell while fire
// is held in gate mode; the stage installs it for its length (0: none).
extern void (*vbl_gate_select)(int cell);
// What the M and S hot keys stop when they turn the music or the sound
// off: the sound drivers sit beside these services, so the game's start-up
// hands their stops over (none: the switch alone flips).
extern void (*input_stop_music)();
extern void (*input_stop_sounds)();

void vbl_install();
void vbl_remove();
void vbl_server();

// Empties the key queue, keeps mask in key_ignore_mask and takes over the
// host's key handler.
void input_init(uint16_t mask);
void input_shutdown();
void input_handler(uint16_t code, uint16_t qualifier);
void fire_port_init();

// Pumps the host once; -1 when a key is queued, else 0.
int16_t key_available();
// Waits for a key: qualifier times 65536 plus the raw code.
uint32_t get_key();
// The qualifier bit of a key sent again because it is held down.
inline constexpr uint16_t QUAL_REPEAT = 0x0200;
// The character of such a key, 0 when it gives none.
uint8_t key_to_ascii(uint32_t key);
uint8_t get_char();

// The game's joystick code, kept in joy_code; fire (0 or 1), kept in
// fire_held.
int16_t joy_dir();
int16_t joy_fire();
// The same readings, leaving joy_code and fire_held as they are.
int16_t read_joy();
int16_t read_fire();

// Handles at most one queued key as a hot key (pause, music, sound,
// gearbox, gate, abort).
void poll_input();

int16_t quit_requested();
