// The synthetic executable's image as the builder leaves it: every place
// the programs read is written by some part of the builder (the data
// segment's clearing included), never left to the code's uneven filler,
// except the places listed below with the reason they may be.

#include "flow_data.h"
#include "place.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct row {
    const char* name;
    vk_shape shape;
    vk_at at;
};

#define VK_PLACE(role, ...) {vkp_##role::name, vk_type<vkp_##role>::shape, vk_here<vkp_##role>()},
const row rows[] = {
#include "places.def"
};
#undef VK_PLACE

// Places the builder leaves as they are, each with its reason.
const std::map<std::string, const char*> left = {
    {"glyph_sprites", "only the entries the line editor draws are read (checked below)"},
};

class PlayableImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { written = new std::vector<bool>(playable_image_written()); }
    static void TearDownTestSuite() { delete written; }

    // Whether the bytes of the image at linear address lin are written.
    static bool all_written(uint32_t lin, uint32_t n)
    {
        const uint32_t base = uint32_t(VK_LOAD_SEG) * 16;
        for (uint32_t i = 0; i < n; i++)
            if (lin + i < base || lin + i - base >= written->size() || !(*written)[lin + i - base])
                return false;
        return true;
    }
    static inline std::vector<bool>* written = nullptr;
};

TEST_F(PlayableImage, EveryPlaceIsWrittenOrLeftForAReason)
{
    std::set<std::string> unwritten;
    for (const row& r : rows) {
        if (r.at.form == vk_form::none || r.at.form == vk_form::seg0040)
            continue;  // not in this build, or the BIOS's
        uint32_t n = vk_shape_bytes(r.shape);
        if (n == 0)
            n = r.shape.el_size != 0 ? r.shape.el_size : 1;
        for (int part = 0; part < r.at.count; part++)
            if (!all_written(vk_at_lin(r.at, VK_COL, part), n))
                unwritten.insert(r.name);
    }
    std::set<std::string> listed;
    for (const auto& [name, why] : left)
        listed.insert(name);
    EXPECT_THAT(unwritten, ::testing::ContainerEq(listed));
}

// The line editor's two cursors: their entries, and their pictures in
// full as their headers state them.
TEST_F(PlayableImage, TheLineEditorsCursorsAreWritten)
{
    std::memset(mem, 0, sizeof mem);
    put_flow_image();
    for (const int entry : {FLOW_CURSOR_OVERWRITE, FLOW_CURSOR_INSERT}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(all_written(img_at(P_glyph_sprites, entry), 2));
        const uint32_t picture = far_linear(far_make(VK_LOAD_SEG, img_get(P_glyph_sprites, entry)));
        uint32_t planes = 1;
#if VK_BUILD == VK_BUILD_EGA
        for (planes = 0; planes < 4 && (mem_rd8(picture + 12 + planes) & 15) != 0;)
            planes++;
#endif
        const uint32_t size = 16 + planes * mem_rd16(picture) * mem_rd16(picture + 2);
        EXPECT_GT(size, 16u);
        EXPECT_TRUE(all_written(picture, size)) << size << " bytes";
    }
}

}  // namespace
