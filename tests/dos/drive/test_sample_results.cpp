// The results screen as the player sees it, for each car of the sample and
// every stage that has one: its title and the stage's caption read, and the
// stage's picture and the car's stand apart from their ground, their edges
// shown as drawn, on the Hercules card in the shades of every monitor.

#include "stage_test.h"

#include "program_test.h"
#include "shown_picture.h"

#include <string>
#include <utility>

namespace {

// The share of a picture's edges (two neighbouring pixels of different
// colours in the drawing) that the screen, on the monitor, still shows: the
// two sides in colours of their own. Where the 2-bit games give two of
// the drawing's colours one colour of theirs, or the Hercules card one
// shade, the edge between them is lost.
double edges_seen(const canvas& c, int x0, int y0, uint32_t monitor)
{
    const std::vector<uint32_t>& frame = plat_test().picture;
    int edges = 0, seen = 0;
    for (int y = 0; y < c.h(); y++)
        for (int x = 0; x < c.w(); x++)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (x + dx >= c.w() || y + dy >= c.h() || c.at(x, y) == c.at(x + dx, y + dy))
                    continue;
                edges++;
                seen += shown_colour_in(frame, x0 + x, y0 + y, monitor) !=
                        shown_colour_in(frame, x0 + x + dx, y0 + y + dy, monitor);
            }
    return edges == 0 ? 0 : double(seen) / edges;
}

bool caption_reads(const caption_box& b, int x0, int y0, uint32_t monitor)
{
    return shown_text_in(plat_test().picture, x0 + b.x, y0 + b.y, x0 + b.x + b.w, y0 + b.y + b.h, monitor).contrast >=
           READABLE_CONTRAST;
}

class SampleResults : public StageTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SampleResults, ThePicturesStandApartAndTheCaptionsRead)
{
    const size_t car = GetParam();
    const int stage = int(car % 4);
    drop_tick_count();
    const std::string showroom = showroom_archive_name(fixture_flow_data().cars[car]);
    std::memcpy(mem + img_addr(P_showroom_archive_name), showroom.c_str(), showroom.size() + 1);
    img_set(P_stage_index, uint16_t(stage));
    const canvas scene = stage_scene(stage), car_picture = showroom_car_picture(car);
    bool looked = false;
    uint64_t footer_at = 0, next_key = 0;
    driver = [&] {
        const uint64_t now = plat_test().now_ns;
        if (!looked && footer_at == 0 && results_footer_shown())
            footer_at = now;
        if (!looked && footer_at != 0 && now - footer_at > 200 * MS) {
            looked = true;
            EXPECT_TRUE(shows_picture(car_picture, SHOWROOM_CAR_X, SHOWROOM_CAR_Y)) << "the car";
            for (const uint32_t monitor : shown_monitors()) {
                SCOPED_TRACE(testing::Message() << "monitor " << std::hex << monitor);
                EXPECT_TRUE(caption_reads(results_title_box(), 0, 0, monitor)) << "the title";
                EXPECT_TRUE(caption_reads(stage_caption_box(stage), STAGE_SCENE_X, STAGE_SCENE_Y, monitor));
                EXPECT_GE(edges_seen(scene, STAGE_SCENE_X, STAGE_SCENE_Y, monitor), 0.9) << "stage " << stage + 1;
                EXPECT_GE(edges_seen(car_picture, SHOWROOM_CAR_X, SHOWROOM_CAR_Y, monitor), 0.9) << "the car";
            }
        }
        // Space speeds the lines up; once looked at, it ends the screen.
        if (now >= next_key && (looked || footer_at == 0)) {
            plat_test_key(SDL_SCANCODE_SPACE, 0);
            next_key = now + 300 * MS;
        }
    };
    stage_results(1234 + int32_t(car));
    driver = nullptr;
    EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleResults, ::testing::Range(size_t(0), fixture_flow_data().cars.size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return fixture_flow_data().cars[i.param]; });

}  // namespace
