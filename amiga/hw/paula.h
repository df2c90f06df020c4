#pragma once

#include <cstdint>

// The Amiga's audio chip, as far as the game's sound drivers use it: four
// channels of 8-bit samples read from 68000 memory, each with location,
// length, period and volume registers; the DMA control register that starts
// and stops them; the interrupt enable and request registers through which a
// channel reports that it has started a buffer. The mixer renders the four
// channels into the host's 44100 Hz stereo stream through the machine's
// fixed low-pass filter and its LED filter.

// Location and length take effect when the channel next starts a buffer,
// period and volume at the next output frame. The channel number is taken
// modulo 4; a volume above 64 is stored as 64; a length of 0 means 65,536
// words.
void paula_set_lc(int channel, uint32_t address);
void paula_set_len(int channel, uint16_t words);
void paula_set_per(int channel, uint16_t period);
void paula_set_vol(int channel, uint16_t volume);

// Set/clear writes: with bit 15 set the other bits are set, else cleared.
// DMA bits 0-3 are the channels; interrupt bits 7-10 their audio
// interrupts. No master enable bit is consulted.
void paula_dmacon(uint16_t value);
void paula_intena(uint16_t value);
void paula_intreq(uint16_t value);
uint16_t paula_dmaconr();
uint16_t paula_intenar();
uint16_t paula_intreqr();

inline constexpr uint16_t PAULA_SET = 0x8000;
inline constexpr uint16_t PAULA_AUDIO_INTS = 0x0780;

// The level-4 handler is called with a channel's number when that channel
// starts a buffer while one of its enabled audio interrupts is requested.
using paula_handler_fn = void (*)(int channel);
void paula_set_level4_handler(paula_handler_fn fn);

// What a channel's registers hold; the chip's own are write-only, so this
// is for checks from outside the sound drivers.
struct paula_regs {
    uint32_t location;
    uint16_t length, period, volume;
};
paula_regs paula_peek(int channel);
void paula_set_led_filter(bool on);

// Fresh channels and registers, and the filters reset.
void paula_init();
// frames stereo frames (left, right) of signed 16-bit samples; the host
// takes its sound from here.
void paula_render(int16_t* buffer, int frames);

// The output stage on its own: frames of the mixed sides (left, right, ...)
// through the low-pass filter, the LED filter when it is on, and the clip to
// 16 bits, into frames stereo frames.
void paula_output(const double* mixed, int frames, int16_t* out);
// Back to a quiet output stage: its history zeroed.
void paula_filter_reset();
