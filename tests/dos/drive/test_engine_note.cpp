// The engine as the player hears it on the sample: the program itself into
// the first stage with the sound on, and the square wave the speaker plays
// measured while the engine idles, and while the car rolls in first gear at
// a middling and at a high engine speed (in gear without the pedal the car,
// and so the engine, keeps its speed).

#include "program_test.h"

#include <ostream>
#include <vector>

namespace {

struct heard {
    int rpm = 0;    // the engine speed shown while heard
    double hz = 0;  // the pitch, from the wave's rising edges
};

std::ostream& operator<<(std::ostream& os, const heard& h) { return os << h.hz << " Hz at " << h.rpm; }

// The pitch of the samples queued from byte `from` on: 16-bit mono at
// 44100 a second.
double pitch_since(size_t from)
{
    const std::vector<uint8_t>& a = plat_test().audio;
    int rising = 0;
    int16_t last = 0;
    size_t n = 0;
    for (size_t i = from; i + 1 < a.size(); i += 2, n++) {
        const int16_t v = int16_t(a[i] | a[i + 1] << 8);
        rising += last <= 0 && v > 0 ? 1 : 0;
        last = v;
    }
    return n == 0 ? 0 : rising * 44100.0 / double(n);
}

class EngineNote : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        plat_test().fail_audio = false;
        // The queue never looks full, so that every tick's sound is kept.
        plat_test().queued_override = 0;
    }

    enum class phase {
        intro,
        showroom,
        stage,
        listen,
        into_gear,
        rev,
        quit,
        done
    };
    phase p = phase::intro;
    std::vector<heard> notes;  // idle, middling, high

private:
    void next(phase to)
    {
        p = to;
        moved_on();
    }

    // Half a second of the note once the shown engine speed has settled
    // on the engine's, half a second after the keys were let go.
    void listen(phase then)
    {
        if (!waited(500) || img_get(P_rpm_shown) != img_get(P_rpm))
            return;
        if (from == 0) {
            from = plat_test().audio.size();
            listened_at = now();
        } else if (now() - listened_at > 500 * MS) {
            notes.push_back({int16_t(img_get(P_rpm_shown)), pitch_since(from)});
            from = 0;
            next(then);
        }
    }

    void drive() override
    {
        switch (p) {
        case phase::intro:
            if (left_the_intro())
                next(phase::showroom);
            break;
        case phase::showroom:
            if (waited(2500)) {
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                next(phase::stage);
            }
            break;
        case phase::stage:
            // Standing in neutral.
            if (kb_active())
                next(phase::listen);
            break;
        case phase::listen:
            listen(notes.size() < 2 ? phase::into_gear : phase::quit);
            break;
        case phase::into_gear:
            // First gear, then the pedal up to the next engine speed heard.
            if (img_get(P_gear) == 0) {
                hold(SDL_SCANCODE_A, img_get(P_shift_done) == 0);
            } else if (img_get(P_lever_moving) == 0) {
                let_go();
                next(phase::rev);
            }
            break;
        case phase::rev:
            hold(SDL_SCANCODE_UP, true);
            if (img_get(P_rpm) >= (notes.size() == 1 ? 3500 : 6000)) {
                let_go();
                next(phase::listen);
            }
            break;
        case phase::quit:
            // Esc leaves the stage, and each screen after it.
            if (quit_at_the_prompt())
                next(phase::done);
            break;
        default: break;
        }
    }

    uint64_t listened_at = 0;
    size_t from = 0;
};

TEST_F(EngineNote, IsHeardClearlyAndRisesWithTheRevs)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p, phase::done);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].rpm, 800);
    EXPECT_GE(notes[1].rpm, 3500);
    EXPECT_GE(notes[2].rpm, 6000);
    // A PC speaker plays a tone of a few hundred Hz clearly; one of tens
    // of Hz is a faint rattle.
    EXPECT_GE(notes[0].hz, 200) << notes[0];
    EXPECT_GT(notes[1].hz, 1.5 * notes[0].hz) << notes[1] << " over " << notes[0];
    EXPECT_GT(notes[2].hz, 1.3 * notes[1].hz) << notes[2] << " over " << notes[1];
    // What the speaker played is the note of the engine speed shown.
    for (const heard& h : notes) {
        const double table = 1193182.0 / img_get(P_engine_divisors, h.rpm >> 6);
        EXPECT_NEAR(h.hz, table, table * 0.02) << h;
    }
}

}  // namespace
