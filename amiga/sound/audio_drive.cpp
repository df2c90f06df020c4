// Race sounds over the sound-effect driver.

#include "audio_drive.h"

#include "ahost.h"
#include "amem.h"
#include "files.h"
#include "options.h"
#include "paula.h"
#include "sfx.h"
#include "var.h"

#include <algorithm>

// clang-format off
const uint16_t SQUEAL_PERIOD[SQUEAL_STEPS] = {
    348, 348, 348, 370, 380, 386, 392, 395, 390, 390, 385, 385, 384,
    383, 382, 381, 378, 375, 370, 360, 350, 340, 335, 335, 335,
};
// clang-format on
// clang-format off
const uint8_t SQUEAL_VOLUME[SQUEAL_STEPS] = {
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 60, 50, 45, 32, 20, 10, 0,
};
// clang-format on

namespace {

constexpr int CH_EFFECT = 0, CH_SQUEAL = 1, CH_TURBO = 2, CH_ENGINE = 3;
constexpr uint16_t SQUEAL_IDLE_PERIOD = 358;
constexpr uint16_t LOOP_START_PERIOD = 800;
// In 16.16 this is 0.4375 a tick, so a fade between 0 and 63 takes 144 ticks.
constexpr int32_t FADE_STEP = 0x7000;

bool sound_on() { return var_get(V_sound_enabled) != 0; }

// A looping channel from a sample's data, or, as the original did, from
// its header.
void start_loop(uint32_t sample, int channel, uint16_t period)
{
    if (sample == 0) return;
    const uint32_t data = g_original_bugs ? sample : sample + 6;
    // Volume 0 keeps the loop silent until a later volume or slide raises it, and the repeat count
    // of -1 keeps it going until it is stopped.
    start_channel(data, sfx_sample_length(sample), channel, period, 0, -1);
}

void squeal()
{
    if (var_get(V_autopilot) != 0) {
        var_set(V_skid_level, 0);
        var_set(V_squeal_timer, -1);
        sfx_set_period_vol(CH_SQUEAL, SQUEAL_IDLE_PERIOD, 0);
        return;
    }
    const int timer = var_get(V_squeal_timer);
    // A timer of -1 means no squeal is running. Otherwise the step is advanced before the tables
    // are read: timer 0 plays entry 1, timer 23 plays the last entry, 24, and timer 24 falls
    // through to the idle branch.
    if (timer >= 0 && timer + 1 < SQUEAL_STEPS) {
        var_set(V_squeal_timer, timer + 1);
        sfx_set_period_vol(CH_SQUEAL, SQUEAL_PERIOD[timer + 1], SQUEAL_VOLUME[timer + 1]);
        return;
    }
    var_set(V_squeal_timer, -1);
    sfx_set_period_vol(CH_SQUEAL, SQUEAL_IDLE_PERIOD, var_get(V_skid_level));
}

int engine_period()
{
    // The floor keeps the divisor positive. At 4000 the period is 2398600 / 4000 = 599; anything
    // below about 1333 ends at the upper clamp of 1800.
    const int rpm = std::max<int>(var_get(V_engine_rpm), 800);
    return std::clamp(2398600 / rpm, 130, 1800);
}

int turbo_volume()
{
    // Only the whole part of the 16.16 speed counts, and only what exceeds 90 adds volume, up to
    // 32.
    const int speed = int16_t(uint32_t(var_get(V_car_speed)) >> 16);
    const int s = int16_t(speed - 90);
    const int throttle = var_get(V_throttle);
    if (throttle < 0) return 0;
    if (throttle == 0) return s <= 0 ? 0 : std::min(s, 32);
    if (var_get(V_gear) == 0) return 0;
    const int h = var_get(V_engine_rpm) + (var_get(V_turbo_level) == 0 ? 1500 : 0);
    if (h <= 2000) return 0;
    // Maps 2000..4000 to 0..63 in fixed point: 3000 gives 1000 * 2097 >> 16 = 31. At speed 110 the
    // 20 above 90 is added, making 51.
    const int b = ((std::min(h, 4000) - 2000) * 2097) >> 16;
    return s <= 0 ? b : std::min(b + std::min(s, 32), 64);
}

}  // namespace

void sfx_load_drive()
{
    var_set(V_radar_sample, load_file_chip("sfx/Radar"));
    var_set(V_engine_sample, load_file_chip("sfx/TheEngine"));
    var_set(V_turbo_sample, load_file_chip("sfx/TheTurbo"));
    var_set(V_squeal_sample, load_file_chip("sfx/Squeal"));
    var_set(V_bump_sample, load_file_chip("sfx/Bump"));
}

void sfx_free_drive()
{
    free_sample(AV_ADDR(bump_sample));
    free_sample(AV_ADDR(squeal_sample));
    free_sample(AV_ADDR(turbo_sample));
    free_sample(AV_ADDR(engine_sample));
    free_sample(AV_ADDR(radar_sample));
}

void free_sample(uint32_t var_address)
{
    const uint32_t sample = amem_rd32(var_address);
    if (sample == 0) return;
    // The first long of a sample is its data length and the header takes 6 bytes. The sum is done
    // in 64 bits so that a large stated length cannot wrap.
    const uint64_t end = uint64_t(sample) + amem_rd32(sample) + 6;
    for (int c = 0; c < 4; c++) {
        // A channel record begins with the address it plays from. A free channel holds 0, which
        // lies below any sample, so it is left alone.
        const uint32_t data = amem_rd32(var_at(V_sfx_channels, c));
        if (data >= sample && data <= end) sfx_stop_channel(c);
    }
    free_mem(sample);
    amem_wr32(var_address, 0);
}

void engine_sound_start()
{
    sfx_set_song_channels(0);
    if (!sound_on() && !g_original_bugs) return;
    start_loop(var_get(V_squeal_sample), CH_SQUEAL, SQUEAL_IDLE_PERIOD);
    start_loop(var_get(V_turbo_sample), CH_TURBO, LOOP_START_PERIOD);
    ahost_delay(2);
    start_loop(var_get(V_engine_sample), CH_ENGINE, LOOP_START_PERIOD);
    ahost_delay(2);
    if (sound_on()) {
        // The slide has to come after start_loop, because start_channel clears the slide target.
        sfx_slide_volume(CH_ENGINE, 63, FADE_STEP);
        var_set(V_skid_level, 0);
        var_set(V_squeal_timer, -1);
    }
}

void engine_sound_update()
{
    squeal();

    if ((var_get(V_bump_flag) != 0 || var_get(V_skid_sound) != 0) && sfx_channel_busy(CH_EFFECT) == 0 && sound_on())
        play_sample(var_get(V_bump_sample), CH_EFFECT, 64);
    // Cleared whether or not the bump was played: one that arrives while the effect channel is
    // busy is dropped, not queued.
    var_set(V_bump_flag, 0);
    var_set(V_skid_sound, 0);

    const int period = engine_period();
    var_set(V_engine_period, period);
    // The volume of -1 leaves the engine's volume and any running fade untouched; a real volume
    // here would cancel the slide.
    sfx_set_period_vol(CH_ENGINE, period, -1);

    sfx_slide_volume(CH_TURBO, turbo_volume(), 0x10000);
    // With no turbo level the turbo loop runs at twice the engine's period, an octave lower: 599
    // becomes 1198.
    sfx_set_period_vol(CH_TURBO, var_get(V_turbo_level) == 0 ? 2 * period : period, -1);
}

void engine_sound_fade_out()
{
    // Only slide targets are set here. The loops go on silently and their channels stay busy until
    // something stops them.
    for (int c : {CH_SQUEAL, CH_TURBO, CH_ENGINE})
        sfx_slide_volume(c, 0, FADE_STEP);
}

void radar_beep()
{
    if (sound_on()) play_sample(var_get(V_radar_sample), CH_EFFECT, 64);
}
