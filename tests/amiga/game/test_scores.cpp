// The high-score table: its file, the name entry and the table screen.

#include "agfx.h"
#include "flow_fixture.h"
#include "screen_fixture.h"
#include "input.h"
#include "scores.h"
#include "textscan.h"
#include "video.h"

#include "file_faults.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>


#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

const std::string KNOWN = "Ann\n5000\nKarvex\nBo\n-3\nSorelli\n\n0\n\n\n0\n\n\n0\n\n\n0\n\n\n0\n\n\n0\n\n";

class Scores : public FlowGame {
protected:
    uint32_t table = 0, scores = 0, texts = 0, names = 0;
    void make_table()
    {
        table = exec_AllocMem(SCORE_TABLE_SIZE, MEMF_PUBLIC | MEMF_CLEAR);
        scores = table, texts = table + SCORE_TEXTS_AT, names = table + SCORE_NAMES_AT;
    }
    void open_with(const std::string& high_scores)
    {
        open([&](amiga_files& f) { set_file(f, "HighScores", high_scores); });
        make_table();
    }
    void put_place(int i, const std::string& name, int32_t score, const std::string& car)
    {
        amem_set(names + SCORE_SLOT * uint32_t(i), 0, SCORE_SLOT);
        amem_put(names + SCORE_SLOT * uint32_t(i), name.data(), name.size());
        amem_set(texts + SCORE_SLOT * uint32_t(i), 0, SCORE_SLOT);
        amem_put(texts + SCORE_SLOT * uint32_t(i), car.data(), car.size());
        amem_wr32(scores + 4 * uint32_t(i), uint32_t(score));
    }
    std::string name(int i) const { return slot(names + SCORE_SLOT * uint32_t(i)); }
    std::string car(int i) const { return slot(texts + SCORE_SLOT * uint32_t(i)); }
    int32_t score(int i) const { return int32_t(amem_rd32(scores + 4 * uint32_t(i))); }
    static std::string slot(uint32_t at)
    {
        char b[SCORE_SLOT + 8];
        amem_cstr(at, b, sizeof b);
        return b;
    }
};

TEST(ScoreCheck, IsCcittFalseOverWholeWords)
{
    const uint8_t nine[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(scores_check(nine, 8), 0xA12B);
    // The ninth byte is left out.
    EXPECT_EQ(scores_check(nine, 9), 0xA12B);
    EXPECT_EQ(scores_check(nine, 0), 0xFFFF);
}

TEST_F(Scores, SavingWritesTheTextAndItsCheck)
{
    open();
    make_table();
    put_place(0, "Ann", 5000, "Karvex");
    put_place(1, "Bo", -3, "Sorelli");
    scores_save(names, scores, texts, true);
    EXPECT_EQ(folder_file("HighScores"), KNOWN + "390f\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/HighScores.new"));
    EXPECT_TRUE(m.boxes.empty());

    // And it reads back as it was.
    amem_set(table, 0x41, SCORE_TABLE_SIZE);
    EXPECT_EQ(scores_load(names, scores, texts), 0);
    EXPECT_EQ(name(0), "Ann");
    EXPECT_EQ(car(1), "Sorelli");
    EXPECT_EQ(score(0), 5000);
    EXPECT_EQ(score(1), -3);
    EXPECT_EQ(name(2), "");
    EXPECT_EQ(score(7), 0);
}

TEST_F(Scores, FullSlotsAreSavedWhole)
{
    open();
    make_table();
    const std::string long_name(39, 'n'), long_car(39, 'c');
    for (int i = 0; i < SCORE_PLACES; i++)
        put_place(i, long_name, -2000000000 + i, long_car);
    scores_save(names, scores, texts, true);
    const std::string saved = folder_file("HighScores");
    EXPECT_EQ(saved.size(), 8u * (39 + 1 + 11 + 1 + 39 + 1) + 5);
    amem_set(table, 0, SCORE_TABLE_SIZE);
    EXPECT_EQ(scores_load(names, scores, texts), 0);
    EXPECT_EQ(name(7), long_name);
    EXPECT_EQ(score(7), -1999999993);
}

TEST_F(Scores, AFlippedByteResetsTheTable)
{
    std::string text = high_scores_text({{"Ann", 5000, "Karvex"}, {"Bo", 70, "Sorelli"}});
    text[5] ^= 0x01;
    open_with(text);
    put_place(0, "Old", 9, "X");
    EXPECT_EQ(scores_load(names, scores, texts), 1);
    EXPECT_EQ(name(0), "");
    EXPECT_EQ(name(1), "");
    EXPECT_EQ(car(1), "");
    EXPECT_EQ(score(0), 0);
}

TEST_F(Scores, AMissingFileResetsTheTable)
{
    open();
    make_table();
    put_place(3, "Old", 9, "X");
    EXPECT_EQ(scores_load(names, scores, texts), 1);
    EXPECT_EQ(score(3), 0);
    EXPECT_EQ(name(3), "");
}

TEST_F(Scores, FieldsAreReadAsTheGameReadsThem)
{
    // A score without digits keeps the place's value; the check line may
    // have blanks and "0X" before it; fields too long for a slot are cut.
    std::string records = "Ann\nabc\nKarvex\n" + std::string(50, 'N') + "\n  -12\n" + std::string(45, 'C') + "\n";
    for (int i = 2; i < 8; i++)
        records += "P" + std::to_string(i) + "\n" + std::to_string(i * 11) + "\nc\n";
    const uint16_t check = scores_check(reinterpret_cast<const uint8_t*>(records.data()), records.size());
    char line[16];
    std::snprintf(line, sizeof line, " \t0X%04X\n", unsigned(check));
    open_with(records + line);
    EXPECT_EQ(scores_load(names, scores, texts), 0);
    EXPECT_EQ(score(0), 0);
    EXPECT_EQ(name(0), "Ann");
    EXPECT_EQ(name(1), std::string(39, 'N'));
    EXPECT_EQ(score(1), -12);
    EXPECT_EQ(car(1), std::string(39, 'C'));
    EXPECT_EQ(name(7), "P7");
    EXPECT_EQ(score(7), 77);
    // Nothing spilled into the slot after the cut one.
    EXPECT_EQ(name(2), "P2");
}

TEST_F(Scores, ScanHexTakesSignsAndPrefixes)
{
    open();
    struct hc {
        const char* text;
        int16_t want;
    };
    const hc cases[] = {{"1a2B", 0x1A2B}, {" 0xfF", 0xFF}, {"-0X10", -16}, {"+7", 7}, {"zz", 99}, {"0x", 99}, {"0", 0}};
    for (const hc& c : cases) {
        amem_set(0x40000, 0, 16);
        amem_put(0x40000, c.text, std::strlen(c.text));
        int16_t v = 99;
        scan_hex(0x40000, v);
        EXPECT_EQ(v, c.want) << c.text;
    }
}

// A save that fails keeps the old file and, after a name entry, tells the
// player which file failed and why, on the error stream and in the host's
// box; the game goes on.
TEST_F(Scores, AFailedSaveKeepsTheOldFileAndIsTold)
{
    VK_SKIP_WITHOUT_FILE_FAULTS();
    const std::string old = high_scores_text({{"Ann", 5000, "Karvex"}});
    open_with(old);
    put_place(0, "New", 1, "X");
    namespace fs = std::filesystem;
    const std::string fresh = dir_.path() + "/HighScores.new", table_file = dir_.path() + "/HighScores";

    // The new file cannot be made in a folder that cannot be written: the
    // old one stays.
    testing::internal::CaptureStderr();
    {
        const ReadOnlyFolder read_only(dir_.path());
        scores_save(names, scores, texts, true);
    }
    std::string text = "The high scores were not saved: " + shown_path(fresh) + ": Permission denied";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].title, "Velkaromba");
    EXPECT_EQ(m.boxes[0].text, text);
    EXPECT_TRUE(m.boxes[0].over_window);
    EXPECT_EQ(folder_file("HighScores"), old);

    // It is made but cannot take the table's place; it goes again.
    fs::remove(table_file);
    fs::create_directory(table_file);
    testing::internal::CaptureStderr();
    scores_save(names, scores, texts, true);
    text = "The high scores were not saved: " + shown_path(table_file) + ": " + reason_folder_in_the_way();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
    ASSERT_EQ(m.boxes.size(), 2u);
    EXPECT_EQ(m.boxes[1].text, text);
    EXPECT_FALSE(fs::exists(fresh));
}

// The table written after a reset holds nothing a player could lose: its
// failure stays silent. Without memory for the text nothing is written,
// and after a name entry that is told too.
TEST_F(Scores, OnlyASaveThatIsToBeToldTellsItsFailure)
{
    open();
    make_table();
    std::filesystem::create_directory(dir_.path() + "/HighScores");
    testing::internal::CaptureStderr();
    scores_save(names, scores, texts, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.boxes.empty());

    std::filesystem::remove(dir_.path() + "/HighScores");
    for (uint32_t size = 0x10000; size >= 8; size /= 2)
        while (exec_AllocMem(size, 0) != 0) {
        }
    scores_save(names, scores, texts, false);
    EXPECT_TRUE(m.boxes.empty());
    testing::internal::CaptureStderr();
    scores_save(names, scores, texts, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The high scores were not saved: out of memory\n");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].text, "The high scores were not saved: out of memory");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/HighScores"));
}

TEST_F(Scores, ALongCarNameIsCutToItsSlot)
{
    open([](amiga_files& f) { set_file(f, "Cars.Txt", "1\n" + std::string(50, 'L') + "\n"); });
    start();
    make_table();
    put_place(1, "Bo", 5, "Karvex");
    text_init();
    plat_test_key_at(m.now_ns + 1000000000, SDL_SCANCODE_A, 0);
    plat_test_key_at(m.now_ns + 1200000000, SDL_SCANCODE_RETURN, 0);
    scores_enter_name(70, 0, names, scores, texts);
    text_shutdown();
    EXPECT_EQ(car(0), std::string(39, 'L'));
    EXPECT_EQ(name(1), "");
    EXPECT_EQ(car(1), "");
    EXPECT_EQ(name(2), "Bo");
    EXPECT_EQ(car(2), "Karvex");
}

class NameEntry : public Scores {
protected:
    void SetUp() override
    {
        Scores::SetUp();
        // The third car's band takes the table's own colours.
        open([](amiga_files& f) { remove_game_file(f, "KarvexLogo.Pal"); });
        start();
        make_table();
        put_place(0, "Ann", 900, "Karvex");
        put_place(1, "Bo", 500, "Sorelli");
        put_place(2, "Cy", 300, "Karvex");
        for (int i = 3; i < 8; i++)
            put_place(i, "P" + std::to_string(i), 100 - i, "Karvex");
        text_init();
    }
    void TearDown() override
    {
        text_shutdown();
        Scores::TearDown();
    }
    // Keys typed from 1 s on, 0.2 s apart.
    void type(const std::vector<std::pair<int, unsigned>>& keys)
    {
        uint64_t at = m.now_ns + 1000000000;
        for (const auto& [scancode, mods] : keys) {
            plat_test_key_at(at, scancode, mods);
            at += 200000000;
        }
    }
};

TEST_F(NameEntry, TypedNameTakesItsPlace)
{
    type({{SDL_SCANCODE_Z, SDL_KMOD_LSHIFT},
          {SDL_SCANCODE_O, 0},
          {SDL_SCANCODE_X, 0},
          {SDL_SCANCODE_BACKSPACE, 0},
          {SDL_SCANCODE_E, 0},
          {SDL_SCANCODE_RETURN, 0}});
    scores_enter_name(400, 1, names, scores, texts);
    EXPECT_EQ(name(2), "Zoe");
    EXPECT_EQ(score(2), 400);
    EXPECT_EQ(car(2), "Sorelli");
    EXPECT_EQ(name(3), "Cy");
    EXPECT_EQ(score(3), 300);
    EXPECT_EQ(name(7), "P6");
    EXPECT_EQ(score(1), 500);
}

TEST_F(NameEntry, KeysWithoutACharacterAreSkipped)
{
    // A keyboard sends the Shift key itself before a capital; cursor and
    // function keys give no character either.
    type({{SDL_SCANCODE_LSHIFT, SDL_KMOD_LSHIFT},
          {SDL_SCANCODE_Z, SDL_KMOD_LSHIFT},
          {SDL_SCANCODE_UP, 0},
          {SDL_SCANCODE_O, 0},
          {SDL_SCANCODE_F1, 0},
          {SDL_SCANCODE_LEFT, 0},
          {SDL_SCANCODE_RSHIFT, SDL_KMOD_RSHIFT},
          {SDL_SCANCODE_F10, 0},
          {SDL_SCANCODE_E, 0},
          {SDL_SCANCODE_RETURN, 0}});
    scores_enter_name(400, 1, names, scores, texts);
    EXPECT_EQ(name(2), "Zoe");
    EXPECT_EQ(score(2), 400);
    EXPECT_EQ(name(3), "Cy");
}

// A key held down since before the entry opened (Space, which is also
// fire, held to leave the screen before) sends its repeats into the entry:
// they type nothing, while a key pressed in the entry types and repeats
// as it always did. Times in ms from the entry's start; the key held
// from before is pressed at once.
TEST_F(NameEntry, OnlyKeysPressedInTheEntryTypeAndRepeat)
{
    struct key_ev {
        int ms, scancode;
        bool down, repeat;
    };
    constexpr int SPACE = SDL_SCANCODE_SPACE, K = SDL_SCANCODE_K, I = SDL_SCANCODE_I, M = SDL_SCANCODE_M;
    // clang-format off
    const struct {
        const char* what;
        bool held_before;
        std::vector<key_ev> keys;
        const char* name;
    } cases[] = {
        {"fire held from before, let go, then a name",
         true,
         {{1000, SPACE, true, true}, {1033, SPACE, true, true}, {1066, SPACE, true, true}, {1100, SPACE, false, false},
          {1300, K, true, false}, {1500, I, true, false}, {1700, M, true, false}},
         "kim"},
        {"fire held from before while the name is typed",
         true,
         {{1000, SPACE, true, true}, {1200, K, true, false}, {1233, SPACE, true, true}, {1400, I, true, false},
          {1600, SPACE, false, false}, {1700, M, true, false}},
         "kim"},
        {"spaces typed in the entry, one held",
         false,
         {{1000, K, true, false}, {1200, SPACE, true, false}, {1400, I, true, false}, {1600, SPACE, true, false},
          {1633, SPACE, true, true}, {1666, SPACE, true, true}, {1700, SPACE, false, false}, {1900, M, true, false}},
         "k i   m"},
        {"a letter held in the entry",
         true,
         {{1000, SPACE, false, false}, {1200, K, true, false}, {1233, K, true, true}, {1266, K, true, true},
          {1300, K, false, false}, {1400, M, true, false}},
         "kkkm"},
    };
    // clang-format on
    for (const auto& c : cases) {
        put_place(0, "Ann", 900, "Karvex");
        if (c.held_before) plat_test_key(SPACE, 0);
        const uint64_t start = m.now_ns;
        for (const key_ev& k : c.keys)
            plat_test_key_at(start + uint64_t(k.ms) * 1000000, k.scancode, 0, k.down, k.repeat);
        plat_test_key_at(start + 2500000000, SDL_SCANCODE_RETURN, 0);
        scores_enter_name(1000, 0, names, scores, texts);
        EXPECT_EQ(name(0), c.name) << c.what;
        EXPECT_EQ(name(1), "Ann") << c.what;
    }
}

TEST_F(NameEntry, AShiftAloneRestartsTheTimeOut)
{
    const uint64_t before = ticks();
    type({{SDL_SCANCODE_LSHIFT, SDL_KMOD_LSHIFT}});
    scores_enter_name(1000, 0, names, scores, texts);
    EXPECT_EQ(name(0), "Ann");
    EXPECT_GE(ticks() - before, 60u + 6000);
    EXPECT_LT(ticks() - before, 60u + 6100);
}

TEST_F(NameEntry, TheNameStopsAtSeventeenCharacters)
{
    std::vector<std::pair<int, unsigned>> keys(19, {SDL_SCANCODE_K, 0});
    keys.push_back({SDL_SCANCODE_RETURN, 0});
    type(keys);
    scores_enter_name(1000, 0, names, scores, texts);
    EXPECT_EQ(name(0), std::string(17, 'k'));
    EXPECT_EQ(name(1), "Ann");
    EXPECT_EQ(car(0), "Vantora");
}

TEST_F(NameEntry, NothingTypedChangesNothing)
{
    type({{SDL_SCANCODE_BACKSPACE, 0}, {SDL_SCANCODE_RETURN, 0}});
    scores_enter_name(1000, 0, names, scores, texts);
    EXPECT_EQ(name(0), "Ann");
    EXPECT_EQ(score(0), 900);
}

TEST_F(NameEntry, ATieWithTheEighthDoesNotQualify)
{
    const uint64_t before = ticks();
    scores_enter_name(93, 0, names, scores, texts);
    EXPECT_EQ(name(7), "P7");
    EXPECT_LT(ticks() - before, 10u);
}

TEST_F(NameEntry, ANameEntryGivesUpAfterAHundredSeconds)
{
    const uint64_t before = ticks();
    scores_enter_name(1000, 0, names, scores, texts);
    EXPECT_EQ(name(0), "Ann");
    EXPECT_GE(ticks() - before, 6000u);
    EXPECT_LT(ticks() - before, 6100u);
}

}  // namespace

namespace {

struct table_seen {
    bool shown = false;
    std::vector<cop_ins> cop;
    uint8_t logo_row[4] = {};  // first plane byte at column 16 of rows 3, 38, 73, 108
    bool place5_text = false;
    std::vector<uint32_t> frame;  // the picture of the first tick shown, 640 x 200
    std::vector<uint8_t> index;   // the colour index of each of its 320 x 200 pixels
};
table_seen seen_table;

void watch_table()
{
    const uint32_t view = var_addr(V_view_a);
    const view_snap* snap = display_snap(view);
    if (seen_table.shown || shown_view != view || snap == nullptr) return;
    seen_table.shown = true;
    seen_table.cop.assign(snap->vp[0].cop, snap->vp[0].cop + snap->vp[0].ncop);
    seen_table.frame.assign(size_t(FRAME_W) * FRAME_H, 0);
    compose(seen_table.frame.data());
    const built_vp bitmap = screen_bitmap(var_addr(V_bitmap_a));
    seen_table.index.assign(320 * 200, 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) seen_table.index[size_t(y * 320 + x)] = uint8_t(get_pixel(bitmap, x, y));
    const uint32_t plane0 = amem_rd32(var_addr(V_bitmap_a) + BitMap::Planes);
    const int rows[4] = {3, 38, 73, 108};
    for (int i = 0; i < 4; i++)
        seen_table.logo_row[i] = amem_rd8(plane0 + uint32_t(rows[i]) * 40 + 2);
    for (uint32_t p = 0; p < 5 && !seen_table.place5_text; p++) {
        const uint32_t plane = amem_rd32(var_addr(V_bitmap_a) + BitMap::Planes + 4 * p);
        for (uint32_t row = 140; row <= 147; row++)
            for (uint32_t x = 11; x < 30; x++)
                if (amem_rd8(plane + row * 40 + x) != 0) seen_table.place5_text = true;
    }
}

class TableScreen : public NameEntry {};

TEST_F(TableScreen, TheFirstPlacesGetLogosAndColourBands)
{
    for (int i = 0; i < 8; i++)
        put_place(i, "", 0, "");
    put_place(0, "Ann", 900, "Vantora");
    put_place(1, "Bo", 500, "Karvex");
    put_place(4, "Di", 40, "Sorelli");
    seen_table = {};
    ahost_add_vbl_server(0, watch_table);
    const uint64_t before = ticks();
    EXPECT_EQ(scores_show(names, scores, texts), -1);
    ahost_remove_vbl_server(watch_table);
    EXPECT_GE(ticks() - before, 900u);
    ASSERT_TRUE(seen_table.shown);

    std::vector<cop_ins> want;
    want.push_back({COP_WAIT, 1, 0});
    for (int k = 0; k < 32; k++)
        want.push_back({COP_MOVE, uint16_t(0x180 + 2 * k), flow_logo_colour(k == 5 ? 4 : k)});
    want.push_back({COP_WAIT, 36, 0});
    for (int k = 0; k < 32; k++)
        want.push_back({COP_MOVE, uint16_t(0x180 + 2 * k), flow_score_colour(k)});
    want.push_back({COP_WAIT, 10000, 255});
    ASSERT_EQ(seen_table.cop.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(seen_table.cop[i].op, want[i].op) << i;
        EXPECT_EQ(seen_table.cop[i].a, want[i].a) << i;
        EXPECT_EQ(seen_table.cop[i].b, want[i].b) << i;
    }
    EXPECT_NE(seen_table.logo_row[0], 0);
    EXPECT_NE(seen_table.logo_row[1], 0);
    EXPECT_EQ(seen_table.logo_row[2], 0);
    EXPECT_EQ(seen_table.logo_row[3], 0);
    EXPECT_TRUE(seen_table.place5_text);
    // The band's copper list is gone with the screen.
    EXPECT_EQ(amem_rd32(var_addr(V_viewport_a) + ViewPort::UCopIns), 0u);
}

// What the player sees at a low-resolution pixel of the table.
uint32_t seen_at(int x, int y) { return seen_table.frame[size_t(y * FRAME_W + 2 * x)]; }

TEST_F(TableScreen, AFullTableShowsFourBandsAndEightRows)
{
    // The third band takes the table's own colours, the fourth the first
    // car's logo colours, so a fourth band cut short shows the third's.
    // clang-format off
    const struct {
        const char* name;
        int32_t score;
        const char* car;
    } places[8] = {{"Ann", 900, "Sorelli"}, {"Bo", 500, "Karvex"},   {"Cy", 300, "Karvex"}, {"Dot", 200, "Vantora"},
                   {"Ed", 97, "Karvex"},    {"Flora", 96, "Karvex"}, {"G", 95, "Sorelli"},  {"Hamish", 94, "Karvex"}};
    // clang-format on
    for (int i = 0; i < 8; i++)
        put_place(i, places[i].name, places[i].score, places[i].car);
    seen_table = {};
    ahost_add_vbl_server(0, watch_table);
    scores_show(names, scores, texts);
    ahost_remove_vbl_server(watch_table);
    ASSERT_TRUE(seen_table.shown);

    // The copper program: four bands of a WAIT and 32 colours, and the end.
    ASSERT_EQ(seen_table.cop.size(), 4u * 33 + 1);
    const int band_line[4] = {1, 36, 71, 106};
    for (int band = 0; band < 4; band++) {
        const cop_ins& wait = seen_table.cop[size_t(33 * band)];
        EXPECT_EQ(wait.op, COP_WAIT) << band;
        EXPECT_EQ(wait.a, band_line[band]) << band;
        EXPECT_EQ(wait.b, 0) << band;
    }
    uint16_t band4[32];
    for (int k = 0; k < 32; k++) {
        band4[k] = flow_logo_colour(k == 5 ? 4 : k);
        const cop_ins& move = seen_table.cop[size_t(33 * 3 + 1 + k)];
        EXPECT_EQ(move.op, COP_MOVE) << k;
        EXPECT_EQ(move.a, 0x180 + 2 * k) << k;
        EXPECT_EQ(move.b, band4[k]) << k;
    }
    EXPECT_EQ(seen_table.cop.back().op, COP_WAIT);
    EXPECT_EQ(seen_table.cop.back().a, 10000);

    // The fourth band's logo, in the fourth band's colours on the screen,
    // the last colours among them.
    EXPECT_NE(seen_table.logo_row[1], 0);
    EXPECT_NE(seen_table.logo_row[2], 0);
    EXPECT_NE(seen_table.logo_row[3], 0);
    int logo_pixels = 0, last_colours = 0;
    for (int y = 106; y < 124; y++)
        for (int x = 0; x < 80; x++) {
            const uint8_t i = seen_table.index[size_t(y * 320 + x)];
            if (i == 0) continue;
            logo_pixels++;
            if (i >= 28) last_colours++;
            ASSERT_EQ(seen_at(x, y), screen_rgb(band4[i])) << x << "," << y << " colour " << int(i);
        }
    EXPECT_GT(logo_pixels, 20);
    EXPECT_GT(last_colours, 0) << "the logo shows none of colours 28-31";
    EXPECT_EQ(seen_at(200, 199), screen_rgb(band4[0])) << "the fourth band's background to the bottom";

    // Places 5-8 in rows of their own below the bands: the ink of each text
    // lies on its line and ends in its last character.
    const int line_y[4] = {147, 157, 167, 177};
    for (int p = 4; p < 8; p++) {
        const int y = line_y[p - 4];
        const int length = 9 + int(std::strlen(places[p].name));
        int top = 200, bottom = -1, right = -1;
        for (int row = y - 8; row <= y + 3; row++)
            for (int x = 0; x < 320; x++)
                if (seen_table.index[size_t(row * 320 + x)] != 0) {
                    top = std::min(top, row), bottom = std::max(bottom, row), right = std::max(right, x);
                    EXPECT_EQ(seen_at(x, row), screen_rgb(band4[1])) << "pen 1 at " << x << "," << row;
                }
        EXPECT_GE(top, y - 6) << p;
        EXPECT_LE(bottom, y + 1) << p;
        EXPECT_GE(right, 90 + 8 * (length - 1)) << p;
        EXPECT_LT(right, 90 + 8 * length) << p;
    }
}

TEST_F(TableScreen, ACarNameThatIsNoBareNameLoadsNothing)
{
    for (int i = 0; i < 8; i++)
        put_place(i, "", 0, "");
    // The device prefix would find the first car's logo on the disk.
    put_place(0, "Ann", 900, "df0:Vantora");
    seen_table = {};
    ahost_add_vbl_server(0, watch_table);
    scores_show(names, scores, texts);
    ahost_remove_vbl_server(watch_table);
    ASSERT_EQ(seen_table.cop.size(), 1u + 32 + 1);
    EXPECT_EQ(seen_table.cop[1].b, flow_score_colour(0));
    EXPECT_EQ(seen_table.logo_row[0], 0);
}

TEST_F(TableScreen, AQualifyingScoreIsEnteredShownAndSaved)
{
    type({{SDL_SCANCODE_J, SDL_KMOD_LSHIFT}, {SDL_SCANCODE_O, 0}, {SDL_SCANCODE_RETURN, 0}});
    g_flow.last_car = 2;
    EXPECT_EQ(high_scores(350, 2), -1);
    const std::string saved = folder_file("HighScores");
    EXPECT_NE(saved.find("Jo\n350\nKarvex\n"), std::string::npos) << saved;
}

// The table's file is a folder: a table shown without a name entry is
// reset and written back without a word; a score entered is shown, and
// its failed save told once; the game goes on.
TEST_F(TableScreen, AnEnteredScoreThatCannotBeSavedIsToldAndTheGameGoesOn)
{
    std::filesystem::remove(dir_.path() + "/HighScores");
    std::filesystem::create_directory(dir_.path() + "/HighScores");
    g_flow.last_car = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(high_scores(0, 2), -1);
    EXPECT_TRUE(m.boxes.empty());
    type({{SDL_SCANCODE_J, SDL_KMOD_LSHIFT}, {SDL_SCANCODE_O, 0}, {SDL_SCANCODE_RETURN, 0}});
    EXPECT_EQ(high_scores(350, 2), -1);
    const std::string text = "The high scores were not saved: " + shown_path(dir_.path() + "/HighScores") + ": " +
                             reason_folder_in_the_way();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].text, text);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() + "/HighScores"));
}

// A player who holds Enter at the table to leave it (fire leaves it; the
// table waits out its 15 s) holds it still when the failed save is told:
// the box opens once Enter is let go, and none of its repeats wait in the
// key queue for the screens after it.
TEST_F(TableScreen, AFailedSaveIsToldOnceTheHeldEnterIsLetGo)
{
    std::filesystem::remove(dir_.path() + "/HighScores");
    std::filesystem::create_directory(dir_.path() + "/HighScores");
    g_flow.last_car = 2;
    type({{SDL_SCANCODE_J, SDL_KMOD_LSHIFT}, {SDL_SCANCODE_O, 0}, {SDL_SCANCODE_RETURN, 0}});
    const uint64_t release = m.now_ns + 19900000000;
    plat_test_hold(SDL_SCANCODE_RETURN, 0, m.now_ns + 9000000000, release, 500000000, 33000000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(high_scores(350, 2), -1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].at_ns, release);
    EXPECT_EQ(var_get(V_key_queue_count), 0);
}

// What the table screens show after a name entry whose save failed, and at
// the next table, which the game reads from the file: the entry stays for
// the rest of the run. A later save that succeeds writes it.
void watch_the_table_screen()
{
    // The name entry shows the same view; only the table has a band list.
    if (amem_rd32(var_addr(V_viewport_a) + ViewPort::UCopIns) != 0) watch_table();
}

std::vector<uint32_t> table_seen_in(const std::function<void()>& show)
{
    seen_table = {};
    ahost_add_vbl_server(0, watch_the_table_screen);
    show();
    ahost_remove_vbl_server(watch_the_table_screen);
    EXPECT_TRUE(seen_table.shown);
    return seen_table.frame;
}

TEST_F(TableScreen, AFailedSavesEntryStaysForTheRestOfTheRun)
{
    VK_SKIP_WITHOUT_FILE_FAULTS();
    const std::string old = high_scores_text({{"Ann", 5000, "Quillon"}, {"Bo", 70, "Daveno"}});
    dir_.write("HighScores", old);
    g_flow.last_car = 2;
    var_set(V_total_score, 350);
    const std::vector<uint32_t> before = table_seen_in([] { EXPECT_EQ(high_scores(0, 2), -1); });
    std::vector<uint32_t> entered, later;
    std::string err;
    {
        const ReadOnlyFolder read_only(dir_.path());
        type({{SDL_SCANCODE_J, SDL_KMOD_LSHIFT}, {SDL_SCANCODE_O, 0}, {SDL_SCANCODE_RETURN, 0}});
        testing::internal::CaptureStderr();
        entered = table_seen_in([] { EXPECT_EQ(high_scores(350, 2), -1); });
        err = testing::internal::GetCapturedStderr();
        later = table_seen_in([] { EXPECT_EQ(high_scores(0, 2), -1); });
    }
    EXPECT_EQ(err, "The high scores were not saved: " + shown_path(dir_.path() + "/HighScores.new") +
                       ": Permission denied\n");
    EXPECT_EQ(m.boxes.size(), 1u);
    EXPECT_NE(entered, before) << "the entry was never shown";
    EXPECT_EQ(later, entered) << "the next table lost the entry";
    EXPECT_EQ(folder_file("HighScores"), old);

    make_table();
    EXPECT_EQ(scores_load(names, scores, texts), 0);
    EXPECT_EQ(name(1), "Jo");
    scores_save(names, scores, texts, true);
    EXPECT_NE(folder_file("HighScores").find("Ann\n5000\nQuillon\nJo\n350\n"), std::string::npos);
    // Saved, the table is the file's again.
    dir_.write("HighScores", old);
    EXPECT_EQ(scores_load(names, scores, texts), 0);
    EXPECT_EQ(name(1), "Bo");
}

}  // namespace
