// "Cars.Txt" as the game flow reads it.

#include "flow_fixture.h"
#include "textscan.h"

#include <vector>

namespace {

// Writes a chosen "Cars.Txt" into the game folder, has load_cars_txt(1) read it and compares the
// resulting car lines with the names expected. The tests call open() but not start(), so the
// reader runs on a started host without the game's own start-up. Names are read back from the
// game's memory through the car count, so they must be collected before load_cars_txt(0), which
// sets that count to zero.
class CarsTxt : public FlowGame {
protected:
    std::vector<std::string> cars(const std::string& text)
    {
        open([&](amiga_files& f) { set_file(f, "Cars.Txt", text); });
        load_cars_txt(1);
        return names();
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < var_get(V_car_count); i++) {
            char name[80];
            amem_cstr(flow_car_line(i), name, sizeof name);
            out.push_back(name);
        }
        return out;
    }
};

using names_t = std::vector<std::string>;

TEST_F(CarsTxt, LinesBecomeCarsAsTheCountSays)
{
    struct cc {
        const char* text;
        bool bugs;
        names_t want;
    };
    // A count of 29 is cut to ten entries, two named and eight empty, while at 30 or 40 the count
    // line itself becomes the first of ten names. Zero, a negative count or no number gives no
    // cars. With the original bugs on, a last line without a line end loses its final character:
    // Skivabrume becomes Skivabrum.
    const cc cases[] = {
        {"5\nIvra\nPelo\nSkiva\nBrume\nTavendo\n", false, {"Ivra", "Pelo", "Skiva", "Brume", "Tavendo"}},
        {"2\nIvra\nPelo\nSkiva\nBrume\n", false, {"Ivra", "Pelo"}},
        {"  +3\nIvra\nPelo\nSkivabrume", false, {"Ivra", "Pelo", "Skivabrume"}},
        {"  +3\nIvra\nPelo\nSkivabrume", true, {"Ivra", "Pelo", "Skivabrum"}},
        {"3\nIvra\nPelo\nSkivabrume\n", true, {"Ivra", "Pelo", "Skivabrume"}},
        {"4\nIvra\nPeloskiva\n", false, {"Ivra", "Peloskiva", "", ""}},
        {"2\r\nIvra\r\nPeloskiva\r\n", false, {"Ivra\r", "Peloskiva\r"}},
        {"29\nIvra\nPeloskiva\n", false, {"Ivra", "Peloskiva", "", "", "", "", "", "", "", ""}},
        {"30\nIvra\nPeloskiva\n", false, {"30", "Ivra", "Peloskiva", "", "", "", "", "", "", ""}},
        {"40\nIvra\nPeloskiva\n", false, {"40", "Ivra", "Peloskiva", "", "", "", "", "", "", ""}},
        {"0\nIvra\nPeloskiva\n", false, {}},
        {"-2\nIvra\nPeloskiva\n", false, {}},
        {"Ivra\nPeloskiva\nSkiva\n", false, {}},
        // 16 bytes with no line end: nothing behind the file is read.
        {"1\nVantoraXYZWQRS", false, {"VantoraXYZWQRS"}},
    };
    for (const cc& c : cases) {
        g_original_bugs = c.bugs;
        EXPECT_EQ(cars(c.text), c.want) << c.text;
        // Each case opens a game of its own, so the list, disk and host are let go here; clearing
        // host_ keeps TearDown from shutting the host down a second time.
        load_cars_txt(0);
        adisk_close();
        ahost_shutdown();
        host_ = false;
    }
}

TEST_F(CarsTxt, NoMoreCarsThanTheTableHolds)
{
    std::string text = "12\n";
    names_t want;
    for (int i = 0; i < 12; i++) {
        text += "Car" + std::to_string(i) + "\n";
        if (i < CAR_SLOTS) want.push_back("Car" + std::to_string(i));
    }
    open([&](amiga_files& f) { set_file(f, "Cars.Txt", text); });
    std::vector<uint8_t> viewport(40), after(40);
    // The pattern goes in after open() and before the load, so a car line written over these 40
    // bytes would show.
    amem_set(var_addr(V_viewport_a), 0x5A, 40);
    load_cars_txt(1);
    amem_get(after.data(), var_addr(V_viewport_a), 40);
    EXPECT_EQ(names(), want);
    EXPECT_EQ(after, std::vector<uint8_t>(40, 0x5A));
}

TEST_F(CarsTxt, AMissingFileIsNoted)
{
    open([](amiga_files& f) { std::erase_if(f, [](const auto& e) { return e.first == "Cars.Txt"; }); });
    load_cars_txt(1);
    EXPECT_EQ(g_flow.cars_txt_missing, 1);
    EXPECT_EQ(var_get(V_car_count), 0);
    EXPECT_EQ(var_get(V_cars_txt_cursor), 0u);
}

TEST_F(CarsTxt, ReadingAgainLetsTheOldCopyGo)
{
    open();
    load_cars_txt(1);
    // The first load sets the baseline: three more must not raise the block count, and
    // load_cars_txt(0) gives back exactly one block.
    const int16_t blocks = var_get(V_mem_block_count);
    for (int i = 0; i < 3; i++)
        load_cars_txt(1);
    EXPECT_EQ(var_get(V_mem_block_count), blocks);
    EXPECT_EQ(names(), flow_car_names());
    load_cars_txt(0);
    EXPECT_EQ(var_get(V_mem_block_count), blocks - 1);
    EXPECT_EQ(var_get(V_car_count), 0);
}

}  // namespace
