#pragma once

#include "mem.h"

#include <cstdint>

// The game's timer interrupt: the tick counter, tick-based waits and the
// PC-speaker sequencer that plays the sound streams held in the executable.
// All of its game state lives in the image.

using timer_isr_fn = void (*)();

void timer_init();
// What the host runs on every tick: the driving handler while one is
// installed (it calls timer_isr itself), otherwise timer_isr.
void timer_host_tick();
void timer_set_driving_isr(timer_isr_fn fn);
void timer_isr();

void timer_install_menu();
void timer_install_drive();
void timer_restore();

uint16_t ticks_now();
// The larger of the two 16-bit counts minus the smaller: the game's own
// notion of elapsed time, which is not a difference modulo 65536.
uint16_t ticks_elapsed(uint16_t t);
uint16_t delay_ticks(uint16_t n);
void set_deadline(uint16_t n);
void wait_deadline();

void snd_play_oneshot(farptr stream);
void snd_set_loop(farptr stream);
void snd_stop_oneshot();
void snd_stop_all();
