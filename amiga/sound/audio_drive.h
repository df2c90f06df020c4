#pragma once

#include <cstdint>

// The race sounds. While a game is driven the four channels carry channel 0
// the one-shot effects (radar beep, bump), channel 1 the tyre squeal,
// channel 2 the turbo and channel 3 the engine; their pitch and volume
// follow the driving simulation's variables on every simulation step.

// The five samples of "sfx/", into their game variables (0 when missing),
// and their release.
void sfx_load_drive();
void sfx_free_drive();
// Frees the sample held by the game variable at var_address, stopping
// every channel that plays from it first, and clears the variable.
void free_sample(uint32_t var_address);

void engine_sound_start();
void engine_sound_update();
void engine_sound_fade_out();
void radar_beep();

// The squeal's envelope, by squeal_timer step.
inline constexpr int SQUEAL_STEPS = 25;
extern const uint16_t SQUEAL_PERIOD[SQUEAL_STEPS];
extern const uint8_t SQUEAL_VOLUME[SQUEAL_STEPS];
