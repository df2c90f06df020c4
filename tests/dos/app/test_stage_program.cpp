// The program's own start-up with its options, on the test machine, into
// the synthetic game's first stage and out again: rebound keys, the
// key-ring driving of --bios-keys, and unpaced frames.

#include "program_test.h"

#include "place.h"

#include <functional>

namespace {

// Enter leads into the first stage, where `in_stage` drives until it
// returns true; Esc then gives the stage up, and Esc and Y end the
// program from the intro.
class ProgramRun : public ProgramTest {
protected:
    // Time since the stage's first frame.
    uint64_t in_stage_for() const { return now() - stage_from; }

    std::function<bool()> in_stage;
    bool reached_stage = false, left_stage = false;
    uint64_t stage_from = 0;

private:
    enum class phase {
        intro,
        stage,
        leaving,
        prompt
    };
    void drive() override
    {
        switch (p) {
        case phase::intro:
            if (kb_active()) {
                p = phase::stage;
                reached_stage = true;
                stage_from = now();
            } else {
                type_every(300 * MS, SDL_SCANCODE_RETURN);
            }
            break;
        case phase::stage:
            if (in_stage()) {
                let_go();
                plat_test_key(SDL_SCANCODE_ESCAPE, 0);
                p = phase::leaving;
            }
            break;
        case phase::leaving:
            if (!kb_active())
                left_stage = true;
            if (quit_prompt_shown()) {
                plat_test_key(SDL_SCANCODE_Y, 0);
                p = phase::prompt;
            } else if (left_stage) {
                type_every(300 * MS, SDL_SCANCODE_ESCAPE);
            }
            break;
        default: break;
        }
    }

    phase p = phase::intro;
};

// Into first gear with fire and up (the A key, or typed in key-ring mode).
bool in_first_gear() { return img_get(P_gear) == 1 && img_get(P_lever_moving) == 0; }

TEST_F(ProgramRun, ARebindingDrivesTheCarAndTheMovedDefaultIsSwallowed)
{
    // accelerate from the grey Up arrow to W.
    uint16_t speed_with_up = 0xFFFF, speed_with_w = 0;
    in_stage = [&] {
        let_go();
        if (!in_first_gear()) {
            hold(SDL_SCANCODE_A, img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0);
            return false;
        }
        if (in_stage_for() < 6000 * MS) {
            // The old key, held and typed: nothing.
            hold(SDL_SCANCODE_UP, true);
            type_every(50 * MS, SDL_SCANCODE_UP);
            speed_with_up = img_get(P_speed);
            return false;
        }
        hold(SDL_SCANCODE_W, true);
        speed_with_w = img_get(P_speed);
        return in_stage_for() > 9000 * MS;
    };
    EXPECT_EQ(run({"--keys", "accelerate=0x11"}), 0);
    EXPECT_TRUE(reached_stage);
    EXPECT_TRUE(left_stage);
    EXPECT_EQ(speed_with_up, 0);
    EXPECT_GT(speed_with_w, 2000);
}

TEST_F(ProgramRun, BiosKeysDriveFromTheKeyRingOnly)
{
    uint16_t speed_held = 0xFFFF, speed_typed = 0;
    in_stage = [&] {
        let_go();
        if (!in_first_gear()) {
            // A typed A starts the shift; the lever then travels on its own.
            if (img_get(P_lever_moving) == 0)
                type_every(500 * MS, SDL_SCANCODE_A);
            return false;
        }
        if (in_stage_for() < 6000 * MS) {
            // Held keys are not read at all.
            hold(SDL_SCANCODE_UP, true);
            hold(SDL_SCANCODE_W, true);
            speed_held = img_get(P_speed);
            return false;
        }
        type_every(40 * MS, SDL_SCANCODE_UP);
        speed_typed = img_get(P_speed);
        return in_stage_for() > 9000 * MS;
    };
    EXPECT_EQ(run({"--bios-keys"}), 0);
    EXPECT_TRUE(reached_stage);
    EXPECT_TRUE(left_stage);
    EXPECT_EQ(speed_held, 0);
    EXPECT_GT(speed_typed, 2000);
}

TEST_F(ProgramRun, UnpacedFramesStillPlay)
{
    int presents_at_start = -1, presents = 0;
    uint16_t road_at_start = 0, road = 0;
    in_stage = [&] {
        if (presents_at_start < 0) {
            presents_at_start = plat_test().presents;
            road_at_start = img_get(P_road_position);
        }
        let_go();
        const uint8_t gear = img_get(P_gear);
        const bool shift = (gear == 0 || (img_get(P_rpm) > 5600 && gear < 5)) && img_get(P_shift_done) == 0 &&
                           img_get(P_lever_moving) == 0;
        hold(SDL_SCANCODE_A, shift);
        hold(SDL_SCANCODE_UP, !shift);
        presents = plat_test().presents - presents_at_start;
        road = img_get(P_road_position);
        return in_stage_for() > 10000 * MS;
    };
    EXPECT_EQ(run({"--frame-rate", "0"}), 0);
    EXPECT_TRUE(reached_stage);
    EXPECT_TRUE(left_stage);
    // Paced at 8 a second ten seconds give about 80 pictures; unpaced
    // every change is shown as the presents' gap allows.
    EXPECT_GT(presents, 400);
    EXPECT_GT(uint16_t(road - road_at_start), 20);
}

}  // namespace
