// The 2-bit games' archives of a stage and of the results screen: the
// room each load asks of the cache beside the archive's own size.

#include "stage_test.h"

#include "buf.h"
#include "flow.h"
#include "res.h"
#include "scores.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct cached {
    std::string name;
    uint16_t seg = 0, size = 0;
};

// Thrown from the driver to leave the game run at its first wait.
struct stopped {};

// Two archives loaded one after the other, the first in the cache's first
// free entry after the one that always stays: a shortfall there ends the
// game with its own message, while the second, short of room, takes the
// first one's place.
struct reserve_case {
    const char* name;
    void (*run)();
    uint32_t first_name, second_name;  // image texts, read after the loads
    uint16_t first_reserve, second_reserve;
};

void PrintTo(const reserve_case& c, std::ostream* os) { *os << c.name; }

void stage_run() { run_game(); }
void results_run() { stage_results(4321); }

const reserve_case reserve_cases[] = {
    {"scenery_then_car", stage_run, img_addr(P_scenery_archive_names), img_addr(P_car_archive_name), 2312, 1000},
    {"showroom_then_results", results_run, img_addr(P_showroom_archive_name), img_addr(P_results_archive_name),
     2312, 1000},
};

// The cache as loads left it, read after a run stopped at a wait or at a
// fatal end.
class ArchiveRoom : public StageTest {
protected:
    void again()
    {
        TearDown();
        SetUp();
    }
    static std::vector<cached> cache_now()
    {
        std::vector<cached> c;
        for (int i = 0; i < CACHE_ENTRIES; i++) {
            const uint32_t e = img_at(P_cache_table, i);
            if (mem_rd16(e + 14) != 0)
                c.push_back({dos_img_string(e, 12), mem_rd16(e + 14), mem_rd16(e + 12)});
        }
        return c;
    }
    static cached entry(const std::vector<cached>& cache, uint32_t name)
    {
        const std::string key = dos_img_string(name).substr(0, 12);
        for (const cached& e : cache)
            if (e.name == key)
                return e;
        return {};
    }
    static std::vector<cached> loaded(void (*run)())
    {
        testing::internal::CaptureStderr();
        try {
            run();
        } catch (const stopped&) {
        } catch (const plat_test_exit&) {
        }
        testing::internal::GetCapturedStderr();
        return cache_now();
    }
    // Leaves exactly `paragraphs` of room above paragraph `from`, held
    // below the game's own buffers.
    static void leave_room(uint16_t from, uint32_t paragraphs)
    {
        buf_alloc(uint16_t(img_get(P_buf_bottom) - from - paragraphs));
        ASSERT_EQ(img_get(P_buf_bottom), from + paragraphs);
    }
};

class CgaArchiveRoom : public ArchiveRoom, public ::testing::WithParamInterface<reserve_case> {
protected:
    void SetUp() override
    {
        ArchiveRoom::SetUp();
        drop_tick_count();
        img_set(P_demo_flag, 1);
        img_set(P_stage_index, 2);
        driver = [] { throw stopped{}; };
        const std::string showroom = showroom_archive_name(fixture_flow_data().cars[0]);
        std::memcpy(mem + img_addr(P_showroom_archive_name), showroom.c_str(), showroom.size() + 1);
    }
    // The cache once both archives are in: at the first wait after the
    // loads, or at a fatal end on the way there (a picture looked up in
    // an archive dropped for the second one).
    static std::vector<cached> loaded() { return ArchiveRoom::loaded(GetParam().run); }
};

TEST_P(CgaArchiveRoom, EachLoadAsksForItsReserve)
{
    const reserve_case& c = GetParam();
    const std::vector<cached> roomy = loaded();
    const cached first = entry(roomy, c.first_name), second = entry(roomy, c.second_name);
    ASSERT_NE(first.seg, 0);
    ASSERT_EQ(second.seg, first.seg + first.size);

    // The first: its exact room loads it (and the second after it), one
    // paragraph less is refused.
    again();
    leave_room(first.seg, first.size + c.first_reserve);
    EXPECT_NE(entry(loaded(), c.second_name).seg, 0);
    again();
    leave_room(first.seg, first.size + c.first_reserve - 1u);
    EXPECT_EQ(fatal_text(c.run), "cache full for " + dos_img_string(c.first_name));

    // The second: its exact room keeps the first, one less drops it.
    again();
    leave_room(first.seg, first.size + second.size + c.second_reserve);
    const std::vector<cached> exact = loaded();
    EXPECT_EQ(entry(exact, c.second_name).seg, second.seg);
    EXPECT_EQ(entry(exact, c.first_name).seg, first.seg);
    again();
    leave_room(first.seg, first.size + second.size + c.second_reserve - 1u);
    const std::vector<cached> short_one = loaded();
    EXPECT_EQ(entry(short_one, c.second_name).seg, first.seg);
    EXPECT_EQ(entry(short_one, c.first_name).seg, 0);
}

INSTANTIATE_TEST_SUITE_P(CgaStage, CgaArchiveRoom, ::testing::ValuesIn(reserve_cases),
                         [](const ::testing::TestParamInfo<reserve_case>& i) { return i.param.name; });

// The intro's and the high-score screens' archives, each the last load
// before a wait: a run stops once the archive is in the cache. Its exact
// room loads it where a roomy cache put it; a paragraph less leaves it
// elsewhere or not loaded at all.
struct screen_case {
    const char* name;
    void (*run)();
    uint32_t archive_name;
    uint16_t reserve;
};

void PrintTo(const screen_case& c, std::ostream* os) { *os << c.name; }

void intro_run() { run_intro(); }
void scores_run() { high_scores(999999); }

const screen_case screen_cases[] = {
    {"intro_first", intro_run, img_addr(P_intro_archive_1), 1000},
    {"intro_second", intro_run, img_addr(P_intro_archive_2), 1000},
    {"name_entry", scores_run, img_addr(P_name_entry_archive_name), 1000},
    {"scores_table", scores_run, img_addr(P_scores_archive_name), 1000},
};

class CgaScreenArchiveRoom : public ArchiveRoom, public ::testing::WithParamInterface<screen_case> {
protected:
    void SetUp() override
    {
        ArchiveRoom::SetUp();
        const uint32_t name = GetParam().archive_name;
        driver = [name] {
            if (entry(cache_now(), name).seg != 0)
                throw stopped{};
        };
    }
};

TEST_P(CgaScreenArchiveRoom, TheLoadAsksForItsReserve)
{
    const screen_case& c = GetParam();
    const cached roomy = entry(loaded(c.run), c.archive_name);
    ASSERT_NE(roomy.seg, 0);
    again();
    leave_room(roomy.seg, roomy.size + c.reserve);
    EXPECT_EQ(entry(loaded(c.run), c.archive_name).seg, roomy.seg);
    again();
    leave_room(roomy.seg, roomy.size + c.reserve - 1u);
    EXPECT_NE(entry(loaded(c.run), c.archive_name).seg, roomy.seg);
}

INSTANTIATE_TEST_SUITE_P(CgaStage, CgaScreenArchiveRoom, ::testing::ValuesIn(screen_cases),
                         [](const ::testing::TestParamInfo<screen_case>& i) { return i.param.name; });

}  // namespace
