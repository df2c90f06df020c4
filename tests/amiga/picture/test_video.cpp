/*
 * Runs the display setup, view switching, picture decoding, dissolves and text output on an
 * emulated memory image, and checks the resulting pixels, colours and variables. Time is virtual:
 * the display's host hooks are replaced by functions that move a counter forward, so durations can
 * be compared exactly and nothing sleeps. A test can hang its own code on a tick or a wait to look
 * at the screen halfway through an operation. The fixture loads a view of its own before it
 * initialises the display, then takes handles on the two screen bitmaps for reading and writing
 * pixels. The hooks are globals, so each test puts the earlier ones back when it ends.
 */
#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "arast.h"
#include "display.h"
#include "dos/fatal_capture.h"
#include "amain.h"
#include "files.h"
#include "hunk_builder.h"
#include "sound_builder.h"
#include "var.h"
#include "video.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A virtual clock behind the display's host hooks.
uint64_t clock_ns;
// Ticks since SetUp reset it; the first test uses it to tell how many display_init waits for.
int tofs;
std::function<void()> on_tof;
// The times asked for, in order, including one that has already passed.
std::vector<uint64_t> waits;
std::function<void()> on_wait;

// One tick of a sixtieth of a second. The test's hook runs before display_vbl, so it sees the
// state as it was before the tick's own work.
void test_tof()
{
    tofs++;
    clock_ns += 16666667;
    if (on_tof) on_tof();
    display_vbl();
}
uint64_t test_now() { return clock_ns; }
// The clock only moves forward here. The time is recorded before the hook runs, so inside on_wait
// the size of waits already counts the current wait.
void test_wait_until(uint64_t t)
{
    waits.push_back(t);
    if (t > clock_ns) clock_ns = t;
    if (on_wait) on_wait();
}

uint32_t view_a() { return var_addr(V_view_a); }
uint32_t view_b() { return var_addr(V_view_b); }
uint32_t plane(uint32_t bitmap, int p) { return amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p)); }

// Copies the plane addresses out of the bitmap at the time of the call, so it has to come after
// display_init has filled them in.
built_vp screen_vp(uint32_t bitmap)
{
    built_vp b{};
    b.bitmap = bitmap;
    b.bytes_per_row = 40, b.rows = 200, b.depth = 5;
    for (int p = 0; p < 5; p++) b.planes[p] = plane(bitmap, p);
    return b;
}

class Video : public testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        agfx_fresh_image();
        clock_ns = 1000000000, tofs = 0, waits.clear(), on_tof = nullptr, on_wait = nullptr;
        display_host.wait_tof = test_tof;
        display_host.now_ns = test_now;
        display_host.wait_until_ns = test_wait_until;
        // Gives the three defaults 0x0A1, 0x1B2 and 0x2C3, all different, so a test can tell which
        // one landed in a colour.
        for (int i = 0; i < 3; i++) var_set(V_cmap_defaults, i, 0x0A1 + 0x111 * i);
        // A view must be showing before display_init runs, because that is the one it saves and
        // display_shutdown later brings back.
        earlier_ = build_view({vp_def{}});
        gfx_LoadView(earlier_);
        display_init();
        a_ = screen_vp(var_addr(V_bitmap_a));
        b_ = screen_vp(var_addr(V_bitmap_b));
    }
    void TearDown() override { display_host = saved_; }
    // Reads the colour through the view's first viewport and that viewport's colour map, as four
    // bits each of red, green and blue.
    uint16_t colour(uint32_t view, int n)
    {
        const uint32_t vp = amem_rd32(view + View::ViewPort);
        return uint16_t(gfx_GetRGB4(amem_rd32(vp + ViewPort::ColorMap), n));
    }
    // Initialised when the fixture is constructed, before SetUp replaces the hooks, so it holds
    // the ones to put back.
    display_host_ops saved_ = display_host;
    uint32_t earlier_;
    built_vp a_, b_;
};

TEST_F(Video, DisplayInitBuildsBothViews)
{
    // SetUp zeroed the counter just before display_init, so these are the ticks of the setup
    // itself.
    EXPECT_EQ(tofs, 2);
    EXPECT_EQ(var_get(V_saved_view), earlier_);
    for (uint32_t v : {view_a(), view_b()}) {
        const view_snap* s = display_snap(v);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->nvp, 1);
        EXPECT_EQ(s->vp[0].dwidth, 320);
        EXPECT_EQ(s->vp[0].dheight, 200);
        EXPECT_EQ(s->vp[0].bytes_per_row, 40);
        EXPECT_EQ(s->vp[0].depth, 5);
        EXPECT_NE(s->vp[0].planes[4], 0u);
        EXPECT_EQ(colour(v, 9), default_colors[9]);
    }
    EXPECT_EQ(amem_rd32(var_addr(V_viewport_b) + ViewPort::ColorMap), var_get(V_colormap_b));
    EXPECT_EQ(amem_rd32(var_addr(V_rastport_a) + RastPort::BitMap), var_addr(V_bitmap_a));
    EXPECT_EQ(amem_rd32(var_addr(V_rastport_b) + RastPort::BitMap), var_addr(V_bitmap_b));
    EXPECT_NE(plane(var_addr(V_bitmap_a), 0), plane(var_addr(V_bitmap_b), 0));
}

TEST_F(Video, ShowViewSwapsFrontAndBack)
{
    show_view(view_b());
    EXPECT_EQ(var_get(V_front_view), view_b());
    EXPECT_EQ(var_get(V_back_view), view_a());
    EXPECT_EQ(var_get(V_front_rastport), var_addr(V_rastport_b));
    EXPECT_EQ(var_get(V_back_rastport), var_addr(V_rastport_a));
    EXPECT_EQ(shown_view, earlier_) << "shown from the next tick";
    gfx_WaitTOF();
    EXPECT_EQ(shown_view, view_b());
    // The first round shows the other screen view, the second a view that is neither of the two.
    // In both, view B ends up at the back and rastport A at the front.
    for (uint32_t v : {view_a(), earlier_}) {
        show_view(v);
        EXPECT_EQ(var_get(V_front_view), v);
        EXPECT_EQ(var_get(V_back_view), view_b());
        EXPECT_EQ(var_get(V_front_rastport), var_addr(V_rastport_a));
        EXPECT_EQ(var_get(V_back_rastport), var_addr(V_rastport_b));
    }
}

TEST_F(Video, ShutdownPutsBackTheEarlierViewAndFreesTheDisplay)
{
    const int blocks = var_get(V_mem_block_count);
    show_view(view_b());
    // Gives the viewport a copper list of its own, so the last check can tell that shutdown
    // cleared the pointer to it.
    add_copper(var_addr(V_viewport_a), {cop_wait(5, 0)});
    display_shutdown();
    EXPECT_EQ(gfx_ActiView(), earlier_);
    EXPECT_EQ(var_get(V_front_view), earlier_);
    EXPECT_EQ(var_get(V_back_view), view_b());
    // Ten blocks fewer, as many as two bitmaps of five planes.
    EXPECT_EQ(var_get(V_mem_block_count), blocks - 10);
    EXPECT_EQ(amem_rd32(var_addr(V_viewport_a) + ViewPort::UCopIns), 0u);
}

TEST_F(Video, PlanesWithoutMemoryEndThroughTheFatalPath)
{
    // Takes memory in pieces of 4096 bytes until none is left. A plane needs 40 x 200 = 8000
    // bytes, so no gap that remains can hold one.
    while (exec_AllocMem(0x1000, 0) != 0) {
    }
    EXPECT_EQ(fatal_text([] { display_init(); }), "Out of memory for the display's bitplanes.");
}

std::vector<uint8_t> picture_pixels(int w, int h)
{
    std::vector<uint8_t> px(size_t(w * h));
    // Blocks 13 pixels wide and 9 high, each one colour above its left and upper neighbour, modulo
    // 32. Pixel (13, 9) gets 1 + 1 = 2. The widths don't line up with bytes, and all five planes
    // come into use.
    for (int i = 0; i < w * h; i++) px[size_t(i)] = uint8_t(((i / w) / 9 + (i % w) / 13) % 32);
    return px;
}

TEST_F(Video, IlbmDecodesEveryPlaneAndSetsItsColoursATickLater)
{
    const std::vector<uint8_t> px = picture_pixels(320, 200);
    std::vector<uint32_t> rgb;
    for (int i = 0; i < 32; i++) rgb.push_back(uint32_t(i * 0x081020 + 0x0F0F0F) & 0xFFFFFF);
    // clang-format off
    const bytes file = iff_form({{"BMHD", bmhd(320, 200, 5)}, {"ANNO", {'o', 'd', 'd'}}, {"CMAP", cmap(rgb)},
                                 {"BODY", ilbm_body(px, 320, 200, 5)}});
    // clang-format on
    set_pixel(a_, 3, 3, 9);
    // Starts as true, so the check below also fails if no tick happens at all. Colour 31 ends up
    // as 0x00E, so a value other than 0 at the tick would mean that it was set too early.
    bool colours_at_tof = true;
    on_tof = [&] { colours_at_tof = colour(view_a(), 31) != 0; };
    ilbm_to_view(put_in_image(file), view_a());
    EXPECT_FALSE(colours_at_tof) << "the colours wait for the tick";
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(get_pixel(a_, x, y), px[size_t(y * 320 + x)]) << x << "," << y;
    for (int i = 0; i < 32; i++) {
        const uint32_t c = rgb[size_t(i)];
        // Keeps the upper four bits of each 8-bit component, so 0x0F0F0F, the first colour,
        // becomes 0x000.
        EXPECT_EQ(colour(view_a(), i), ((c >> 20) & 15) << 8 | ((c >> 12) & 15) << 4 | ((c >> 4) & 15)) << i;
    }
}

TEST_F(Video, CmapDefaultsFillWhatSixteenColoursLeave)
{
    std::vector<uint32_t> rgb(16, 0x1F2F3F);
    // The body is a single run: 0x81 is -127, which stands for 128 copies, more than the 40 bytes
    // of the one row.
    const bytes file = iff_form({{"BMHD", bmhd(320, 1, 1)}, {"CMAP", cmap(rgb)}, {"BODY", {0x81, 0x00}}});
    ilbm_to_view(put_in_image(file), view_a());
    EXPECT_EQ(colour(view_a(), 15), 0x123);
    // From colour 16 on, each group of four takes the three defaults and then 0, so colour 18 is
    // 0x2C3 and colour 19 is black.
    for (int k = 4; k < 8; k++) {
        EXPECT_EQ(colour(view_a(), 4 * k), 0x0A1) << k;
        EXPECT_EQ(colour(view_a(), 4 * k + 1), 0x1B2) << k;
        EXPECT_EQ(colour(view_a(), 4 * k + 2), 0x2C3) << k;
        EXPECT_EQ(colour(view_a(), 4 * k + 3), 0) << k;
    }
}

TEST_F(Video, PictureWithoutCmapIsAllBlackColours)
{
    const bytes file = iff_form({{"BMHD", bmhd(320, 1, 1)}, {"BODY", {0x81, 0xFF}}});
    ilbm_to_view(put_in_image(file), view_a());
    for (int i = 0; i < 32; i++) EXPECT_EQ(colour(view_a(), i), 0) << i;
    // The row's run is of 0xFF, so the pixels are decoded although there are no colours to show
    // them in.
    EXPECT_EQ(get_pixel(a_, 0, 0), 1);
}

TEST_F(Video, Cmp2KeepsThirtyTwoOfFortyColoursAndItsSplitLine)
{
    std::vector<uint32_t> rgb;
    // Red counts up with the index while green and blue stay fixed. Colour 17 is 0x1080F0, which
    // is kept as 0x18F.
    for (int i = 0; i < 40; i++) rgb.push_back(uint32_t(0x10 * (i % 16)) << 16 | 0x0080F0);
    // A value the chunk does not contain, so the check of entry 31 fails unless the last of the 32
    // colours is really stored.
    var_set(V_split_colours, 31, 0x777);
    const bytes file = iff_form({{"CMP2", cmp2(117, rgb)}, {"BMHD", bmhd(320, 1, 1)}, {"BODY", {0x81, 0}}});
    ilbm_to_view(put_in_image(file), view_a());
    EXPECT_EQ(var_get(V_split_line), 117);
    for (int i = 0; i < 32; i++) EXPECT_EQ(var_get(V_split_colours, i), (i % 16) << 8 | 0x08F) << i;
}

TEST_F(Video, ColourChunksReadOnlyWhatLiesInsideTheForm)
{
    // Each colour chunk is the picture's last and says it goes on past the
    // FORM's end, over bytes that would all give colour 0xFFF.
    const std::vector<iff_chunk> head = {{"BMHD", bmhd(320, 1, 1)}, {"BODY", {0x81, 0}}};
    auto with = [&](const iff_chunk& last) {
        std::vector<iff_chunk> chunks = head;
        chunks.push_back(last);
        return iff_form_past_its_end(chunks, 124, 140, 0xFF);
    };
    ilbm_to_view(put_in_image(with({"CMAP", cmap({0x102030, 0x405060})})), view_a());
    EXPECT_EQ(colour(view_a(), 0), 0x123);
    EXPECT_EQ(colour(view_a(), 1), 0x456);
    // The defaults go by the colour's number modulo 4 and not by its distance from the last colour
    // read: 2 and 30 both take the third default, 3 and 31 both take 0.
    EXPECT_EQ(colour(view_a(), 2), 0x2C3) << "the defaults from the third colour on";
    EXPECT_EQ(colour(view_a(), 3), 0);
    EXPECT_EQ(colour(view_a(), 30), 0x2C3);
    EXPECT_EQ(colour(view_a(), 31), 0);

    // Marks the entries so that untouched ones can be told apart. Unlike a short CMAP, a short
    // CMP2 fills nothing in: entries 3 to 31 keep what they had.
    for (int i = 0; i < 32; i++) var_set(V_split_colours, i, int16_t(0x700 + i));
    ilbm_to_view(put_in_image(with({"CMP2", cmp2(117, {0x102030, 0x405060, 0x708090})})), view_a());
    EXPECT_EQ(var_get(V_split_line), 117);
    EXPECT_EQ(var_get(V_split_colours, 0), 0x123);
    EXPECT_EQ(var_get(V_split_colours, 2), 0x789);
    for (int i = 3; i < 32; i++) EXPECT_EQ(var_get(V_split_colours, i), 0x700 + i) << i;
}

TEST_F(Video, PictureWithoutBodyOrNotIlbmLeavesTheViewBlack)
{
    for (const bytes& file : {iff_form({{"BMHD", bmhd(320, 200, 5)}, {"CMAP", cmap({0xFFFFFF})}}),
                              bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '}}) {
        // Makes a pixel and colour 0 white first, for each of the two files, so a black result can
        // only come from the call.
        set_pixel(a_, 100, 100, 31);
        gfx_SetRGB4(var_addr(V_viewport_a), 0, 15, 15, 15);
        ilbm_to_view(put_in_image(file), view_a());
        EXPECT_EQ(get_pixel(a_, 100, 100), 0);
        EXPECT_EQ(colour(view_a(), 0), 0);
    }
}

// A damaged picture in a block at the very top of memory: its FORM claims
// 0x8000 bytes where the block holds a few dozen, and the walk would go on
// to read chunk headers past the image. It is read as far as the block
// goes, as any damaged picture is: what lies inside is decoded, a chunk
// header the block's end cuts is no chunk, a header too short for its
// number of planes is none (and without it the view stays black).
TEST_F(Video, ADamagedPictureIsReadOnlyAsFarAsItsBlock)
{
    // Turns an access outside the image into a message that fatal_text can compare, which the
    // expected "(no fatal)" relies on.
    amem_set_fatal(amain_memory_fault);
    // 0xFF is -1, a run of two bytes, which is exactly one row of 16 pixels: the plane then starts
    // with 0xA5A5.
    const iff_chunk head = {"BMHD", bmhd(16, 1, 1)}, body = {"BODY", {0xFF, 0xA5}};
    // Appends the tail after a well-formed FORM and then overwrites the length at offset 4, so
    // that the FORM claims more than the block holds.
    auto claiming = [](bytes form, const bytes& tail) {
        form.insert(form.end(), tail.begin(), tail.end());
        set_be32(form, 4, 0x8000);
        return form;
    };
    const bytes half_header = {'C', 'M'}, bmhd_header = {'B', 'M', 'H', 'D', 0, 0, 0, 20};
    const struct {
        const char* what;
        bytes pic;
        uint16_t first_row;  // plane 0's first two bytes
    } cases[] = {
        {"chunks end before the FORM says", claiming(iff_form({head, body}), {}), 0xA5A5},
        {"a chunk header cut by the block's end", claiming(iff_form({head, body}), half_header), 0xA5A5},
        {"a BMHD whose data lies past the block",
         claiming(iff_form({body, {"ANNO", bytes(6, 'x')}}), bmhd_header), 0},
    };
    for (const auto& c : cases) {
        const uint32_t bm = var_addr(V_bitmap_a);
        // Neither 0 nor the picture's bytes, so both a cleared and a decoded row differ from what
        // was there before.
        amem_wr16(plane(bm, 0), 0x1234);
        const uint32_t at = place_block_at_top(c.pic);
        EXPECT_EQ(fatal_text([&] { ilbm_to_view(at, view_a()); }), "(no fatal)") << c.what;
        EXPECT_EQ(amem_rd16(plane(bm, 0)), c.first_row) << c.what;
        EXPECT_EQ(amem_rd16(plane(bm, 0) + 2), 0) << c.what;
        EXPECT_EQ(colour(view_a(), 1), 0) << c.what;
        EXPECT_EQ(free_mem(at), 0) << c.what << ": its guards are intact";
    }
    amem_set_fatal(nullptr);
}

TEST_F(Video, RunCrossingTheRowEndContinuesIntoTheNextRow)
{
    // one plane of 16 pixels a row, 2 rows, in a 16-pixel bitmap
    const uint32_t vp = amem_rd32(view_a() + View::ViewPort);
    const uint32_t bm = amem_rd32(amem_rd32(vp + ViewPort::RasInfo) + RasInfo::BitMap);
    // Narrows the bitmap to two bytes a row, so its rows lie directly after one another and a run
    // that passes the row's end shows up at the start of the next.
    amem_wr16(bm + BitMap::BytesPerRow, 2);
    // row 0: a run of 3 (one byte past the row), row 1 then takes 1 byte
    const bytes body = {0xFE, 0xAA, 0x00, 0x55};
    const bytes file = iff_form({{"BMHD", bmhd(16, 2, 1)}, {"BODY", body}});
    ilbm_to_view(put_in_image(file), view_a());
    // Both rows read as one number: the run of three 0xAA fills row 0 and the first byte of row 1,
    // and the single 0x55 completes it.
    EXPECT_EQ(amem_rd32(plane(bm, 0)), 0xAAAAAA55u);
}

TEST_F(Video, DecodingNeverWritesPastAPlane)
{
    // 201 rows of 6 planes into 200 rows of 5: the extra row and plane are dropped
    const std::vector<uint8_t> px(size_t(320 * 201), 63);
    const bytes file = iff_form({{"BMHD", bmhd(320, 201, 6)}, {"BODY", ilbm_body(px, 320, 201, 6)}});
    // The plane is 40 x 200 = 8000 bytes long. A row 200 written after it would cover offset 20,
    // so that byte is watched.
    const uint32_t after = plane(var_addr(V_bitmap_a), 0) + 8000;
    const uint8_t guard = amem_rd8(after + 20);
    ilbm_to_view(put_in_image(file), view_a());
    // 63 has six bits set; without the sixth plane 31 is left.
    EXPECT_EQ(get_pixel(a_, 319, 199), 31);
    EXPECT_EQ(amem_rd8(after + 20), guard) << "the bytes after plane 0 (a guard of the allocator)";
    EXPECT_EQ(free_mem(plane(var_addr(V_bitmap_a), 0)), 0) << "its guards are intact";
}

TEST_F(Video, ChunkWalkAndByteRun1Helpers)
{
    const bytes file = iff_form({{"ANNO", {1, 2, 3}}, {"BMHD", bmhd(8, 1, 1)}});
    const uint32_t at = put_in_image(file);
    // The first chunk starts at 12, after the FORM's own header. Its header takes 8 bytes and its
    // 3 data bytes are padded to 4, so the next one is at 24.
    EXPECT_EQ(iff_next_chunk(at, 12), 12u + 8 + 4) << "odd lengths are padded";
    const uint32_t src = put_in_image({0x01, 0x11, 0x22, 0x80, 0xFD, 0x33, 0x00, 0x44});
    const uint32_t dst = put_in_image(bytes(16, 0xEE));
    uint32_t s = src, d = dst;
    // 0x01 copies two bytes, 0x80 does nothing and 0xFD, which is -3, repeats 0x33 four times.
    // That makes six bytes where five were asked for, and the last two source bytes stay unread.
    unpack_byterun1_row(s, d, 5, src + 8, dst + 16);
    EXPECT_EQ(s, src + 6) << "-128 is skipped, the run of 4 carries past the count";
    EXPECT_EQ(d, dst + 6);
    EXPECT_EQ(amem_rd32(dst), 0x11223333u);
    EXPECT_EQ(amem_rd16(dst + 4), 0x3333);
    s = src, d = dst;
    // The same source with tighter ends: only the count and one literal may be read, and only one
    // byte written. The 0x22 checked below is left from the first call.
    unpack_byterun1_row(s, d, 5, src + 2, dst + 1);
    EXPECT_EQ(s, src + 2) << "reading stops at the end given";
    EXPECT_EQ(amem_rd8(dst + 1), 0x22) << "writes at the end given are dropped";
}

TEST_F(Video, ClearAndCopyViews)
{
    set_pixel(a_, 17, 33, 21);
    set_pixel(a_, 319, 199, 7);
    gfx_SetRGB4(var_addr(V_viewport_a), 21, 1, 2, 3);
    view_copy(view_a(), view_b());
    EXPECT_EQ(get_pixel(b_, 17, 33), 21);
    EXPECT_EQ(get_pixel(b_, 319, 199), 7);
    EXPECT_EQ(colour(view_b(), 21), 0x123);
    view_clear(view_a());
    EXPECT_EQ(get_pixel(a_, 17, 33), 0);
    EXPECT_EQ(colour(view_a(), 21), 0);
    EXPECT_EQ(colour(view_b(), 21), 0x123);
    // a 2-plane viewport clears only its first four colours
    std::vector<built_vp> v;
    vp_def d;
    // Two planes can show four colours, so colour 3 is cleared while colour 4 keeps its default.
    d.depth = 2;
    const uint32_t small = build_view({d}, &v);
    view_clear(small);
    EXPECT_EQ(gfx_GetRGB4(v[0].colormap, 3), 0);
    EXPECT_EQ(gfx_GetRGB4(v[0].colormap, 4), default_colors[4]);
}

TEST_F(Video, DissolveIntoBlackTakesNineTenthsOfASecond)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(b_, x, y, 31);
    const uint64_t start = clock_ns;
    // A source of 0 stands for black. The 64 waits share 0.9 seconds evenly, 14.0625 ms each.
    view_dissolve(0, view_b());
    EXPECT_EQ(clock_ns - start, 900000000u);
    ASSERT_EQ(waits.size(), 64u);
    EXPECT_EQ(waits[0] - start, 14062500u);
    for (int p = 0; p < 5; p++)
        for (uint32_t i = 0; i < 8000; i++) ASSERT_EQ(amem_rd8(b_.planes[p] + i), 0) << p << " " << i;
}

TEST_F(Video, DissolveChangesEachPixelOnceAndEndsAtTheSource)
{
    // The two values add up to 31 at every pixel, so they differ in all five planes and can never
    // be equal. A pixel of B matches the source only once the dissolve has changed it.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(a_, x, y, (x + 3 * y) % 32), set_pixel(b_, x, y, 31 - (x + 3 * y) % 32);
    // after the first pass (8 waits) one pixel in eight has its source bits
    int changed_after_pass = -1;
    on_wait = [&] {
        // The current wait is already in the list, so 8 means the eighth wait, the end of the
        // first of eight passes.
        if (waits.size() != 8) return;
        changed_after_pass = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) changed_after_pass += get_pixel(b_, x, y) == (x + 3 * y) % 32;
    };
    const uint64_t start = clock_ns;
    view_dissolve(view_a(), view_b());
    // Twice as long as into black, again over 64 waits: 28.125 ms each, so the first and eighth
    // lie seven of these apart.
    EXPECT_EQ(clock_ns - start, 1800000000u);
    EXPECT_EQ(waits[7] - waits[0], 7u * 28125000);
    EXPECT_EQ(changed_after_pass, 320 * 200 / 8);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(get_pixel(b_, x, y), (x + 3 * y) % 32) << x << "," << y;
}

// Rows are visited 0, 7, 14, ... (row 1 at step 144, row 193 last); a wait
// falls after every 25 steps, so wait w has seen pass w / 8 up to step
// 25 x (w % 8 + 1). Row 0 takes bit 5 in the first pass, bit 2 in the next;
// row 7 takes bit 0 first. Into black the same bits go out of a full byte.
TEST_F(Video, DissolveVisitsRowsBySevensWithAPatternPerPass)
{
    // The cases sit on both sides of a wait. Row 168 is step 24, the last of the first 25, so wait
    // 0 sees it done; row 175 is step 25 and shows only at wait 1.
    struct seen {
        size_t wait;
        int row;
        uint8_t bits;  // taken from the source by then
    };
    // clang-format off
    const seen cases[] = {
        {0, 0, 0x20},   {0, 7, 0x01},   {0, 168, 0x20}, {0, 175, 0x00}, {1, 175, 0x01}, {4, 1, 0x00},
        {5, 1, 0x04},   {7, 193, 0x04}, {8, 0, 0x24},   {8, 7, 0x21},   {14, 193, 0x04}, {15, 193, 0x84},
        {16, 0, 0xA4},  {63, 0, 0xFF},  {63, 193, 0xFF},
    };
    // clang-format on
    for (const bool black : {false, true}) {
        for (int p = 0; p < 5; p++) {
            // The target starts as the opposite of what the dissolve leaves, zeros under a full
            // source or ones before black, so each bit that has been handled can be seen.
            amem_set(a_.planes[p], 0xFF, 8000);
            amem_set(b_.planes[p], black ? 0xFF : 0x00, 8000);
        }
        waits.clear();
        std::vector<std::vector<uint8_t>> at_wait;
        on_wait = [&] {
            std::vector<uint8_t> rows(200 * 2);
            for (int r = 0; r < 200; r++) {
                // One sample from the first byte of the first plane and one from the last byte of
                // the last plane, to show that the whole row and all depths keep the same pace.
                rows[size_t(2 * r)] = amem_rd8(b_.planes[0] + uint32_t(r) * 40);
                rows[size_t(2 * r + 1)] = amem_rd8(b_.planes[4] + uint32_t(r) * 40 + 39);
            }
            at_wait.push_back(rows);
        };
        view_dissolve(black ? 0 : view_a(), view_b());
        ASSERT_EQ(at_wait.size(), 64u);
        for (const seen& c : cases) {
            const uint8_t want = black ? uint8_t(~c.bits) : c.bits;
            EXPECT_EQ(at_wait[c.wait][size_t(2 * c.row)], want) << black << " wait " << c.wait << " row " << c.row;
            EXPECT_EQ(at_wait[c.wait][size_t(2 * c.row + 1)], want)
                << black << " last byte, wait " << c.wait << " row " << c.row;
        }
    }
}

TEST_F(Video, DissolvePatternVisitsEveryBitOfAByte)
{
    uint32_t all = 0;
    // The masks share no bit, have four bits each and together fill 32, so there are eight of
    // them, one for each pass.
    for (uint32_t b : dissolve_bits) {
        EXPECT_EQ(__builtin_popcount(b), 4);
        EXPECT_EQ(all & b, 0u);
        all |= b;
    }
    EXPECT_EQ(all, 0xFFFFFFFFu);
    EXPECT_EQ(dissolve_bits[1], 0x08080808u);
    EXPECT_EQ(dissolve_bits[5], 0x80808080u);
}

class Text : public Video {
protected:
    void SetUp() override
    {
        Video::SetUp();
        // Comes after the display setup, since the text is drawn into the bitmap made there.
        text_init();
    }
};

TEST_F(Text, PrintsIntoBitmapAWithPenOne)
{
    const uint32_t rp = var_get(V_text_rastport);
    EXPECT_EQ(amem_rd32(rp + RastPort::BitMap), var_addr(V_bitmap_a));
    EXPECT_EQ(amem_rd32(rp + RastPort::Font), var_get(V_text_font));
    // The position is the left end of the baseline: the dot of the exclamation mark is on row 20
    // itself. Printing moves it on by 8, so the second one has its dot at x 51 instead of 43.
    text_move(40, 20);
    text_print("!");
    EXPECT_EQ(get_pixel(a_, 43, 14), 1);
    EXPECT_EQ(get_pixel(a_, 43, 19), 0);
    EXPECT_EQ(get_pixel(a_, 43, 20), 1);
    text_set_pen(6);
    text_print("!");
    EXPECT_EQ(get_pixel(a_, 51, 20), 6);
    const uint32_t font = var_get(V_text_font);
    // The number of users of the font. Shutdown must give up its own use, lowering the count by
    // one, as well as free one block of memory.
    const int opens = amem_rd16(font + TextFont::Accessors);
    const int blocks = var_get(V_mem_block_count);
    text_shutdown();
    EXPECT_EQ(amem_rd16(font + TextFont::Accessors), opens - 1);
    EXPECT_EQ(var_get(V_text_rastport), 0u);
    EXPECT_EQ(var_get(V_mem_block_count), blocks - 1);
}

TEST_F(Text, CursorTwiceRestoresAndTheHelpersPutThePenBack)
{
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) set_pixel(a_, x, y, (x * y) % 32);
    const uint32_t rp = var_get(V_text_rastport);
    text_set_pen(9);
    text_move(10, 20);
    // The cursor inverts all five planes, so drawing it a second time brings the picture back. It
    // reaches column 18 but not 19.
    text_cursor();
    EXPECT_EQ(get_pixel(a_, 10, 12), ((10 * 12) % 32) ^ 31);
    EXPECT_EQ(get_pixel(a_, 18, 21), ((18 * 21) % 32) ^ 31);
    EXPECT_EQ(get_pixel(a_, 19, 21), (19 * 21) % 32);
    text_cursor();
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) ASSERT_EQ(get_pixel(a_, x, y), (x * y) % 32);
    EXPECT_EQ(amem_rd8(rp + RastPort::FgPen), 9);
    EXPECT_EQ(amem_rd8(rp + RastPort::DrawMode), JAM1);
    // A mode other than the one in use so far, so the check after erase_rect shows that the mode
    // was put back and not just set to JAM1.
    gfx_SetDrMd(rp, JAM2);
    // Both corners belong to the rectangle: (5, 4) is erased, while (6, 4) keeps its 6 x 4 = 24.
    erase_rect(2, 3, 5, 4);
    EXPECT_EQ(get_pixel(a_, 2, 3), 0);
    EXPECT_EQ(get_pixel(a_, 5, 4), 0);
    EXPECT_EQ(get_pixel(a_, 6, 4), 24);
    EXPECT_EQ(amem_rd8(rp + RastPort::DrawMode), JAM2);
    EXPECT_EQ(amem_rd16(rp + RastPort::cp_x), 10);
    // Pixels (30, 30) and (35, 32) had even colours, 4 and 0, so an odd value there must come from
    // the outline. Afterwards the pen is 9 again, but the mode is JAM1, not the JAM2 set above.
    draw_box_outline(30, 30, 35, 33);
    EXPECT_EQ(get_pixel(a_, 30, 30) & 1, 1);
    EXPECT_EQ(get_pixel(a_, 35, 32) & 1, 1);
    EXPECT_EQ(get_pixel(a_, 32, 31), (32 * 31) % 32);
    EXPECT_EQ(amem_rd8(rp + RastPort::FgPen), 9);
    EXPECT_EQ(amem_rd8(rp + RastPort::DrawMode), JAM1);
}

}  // namespace
