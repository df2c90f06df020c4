// Reading the game's text files in 68000 memory.

#include "amain.h"
#include "amem.h"
#include "dos/fatal_capture.h"
#include "textscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr uint32_t AT = 0x30001;  // odd, so nothing relies on alignment

// Zeroes eight bytes more than the text needs before writing it, so the text ends in zeros and
// nothing of a longer text put at the same address by an earlier case can be read after it.
uint32_t put_text(const std::string& s, uint32_t at = AT)
{
    amem_set(at, 0, uint32_t(s.size()) + 8);
    amem_put(at, s.data(), s.size());
    return at;
}

TEST(TextScan, SkipLineStopsAfterTheNewlineOrOnTheZero)
{
    // The newlines are at offsets 2, 5 and 6 and the ending zero at 9, so the line starts are 0,
    // 3, 6 and 7, and a call made on the zero stays there.
    const uint32_t t = put_text("ab\ncd\n\nef");
    EXPECT_EQ(skip_line(t), t + 3);
    EXPECT_EQ(skip_line(t + 3), t + 6);
    EXPECT_EQ(skip_line(t + 6), t + 7);
    EXPECT_EQ(skip_line(t + 7), t + 9);
    EXPECT_EQ(skip_line(t + 9), t + 9);
}

TEST(TextScan, NumbersAreReadUntilOneIsMissing)
{
    struct nc {
        const char* text;
        int count, want_n;
        int16_t want[4];
    };
    // A sign without a digit right after it ends the reading, and values wrap to 16 bits: 70000 -
    // 65536 = 4464.
    const nc cases[] = {
        {"12 -7\n+3", 4, 3, {12, -7, 3}},
        {"\t\r\v\f 44x9", 4, 1, {44}},
        {"5 6 7", 2, 2, {5, 6}},
        {"- 5", 3, 0, {}},
        {"+", 3, 0, {}},
        {"70000 -32768", 2, 2, {4464, -32768}},
        {"", 2, 0, {}},
        {"8", 0, 0, {}},
    };
    for (const nc& c : cases) {
        int16_t out[4] = {111, 111, 111, 111};
        EXPECT_EQ(amem_scan_ints(put_text(c.text), out, c.count), c.want_n) << c.text;
        for (int i = 0; i < c.want_n; i++)
            EXPECT_EQ(out[i], c.want[i]) << c.text << " #" << i;
        // The entry after the last number read must still hold its filler, which shows that a
        // failed read stores nothing.
        EXPECT_EQ(out[c.want_n], 111) << c.text;
    }
    int16_t out[1] = {0};
    EXPECT_EQ(amem_scan_ints(0, out, 1), 0);
}

TEST(TextScan, TextsAreCutToTheBufferAndAlwaysEnd)
{
    const uint32_t t = put_text("Sorelli");
    char buf[6];
    std::memset(buf, 'x', sizeof buf);
    amem_cstr(t, buf, sizeof buf);
    EXPECT_STREQ(buf, "Sorel");
    char big[20];
    amem_cstr(t, big, sizeof big);
    EXPECT_STREQ(big, "Sorelli");
    amem_cstr(0, big, sizeof big);
    EXPECT_STREQ(big, "");
    // With a size of 0 there is no room even for the ending zero, so the buffer must stay
    // untouched.
    big[0] = 'q';
    amem_cstr(t, big, 0);
    EXPECT_EQ(big[0], 'q');
}

TEST(TextScan, RunningPastTheImageIsAMemoryFault)
{
    plat_test_reset();
    amem_set_fatal(amain_memory_fault);
    // The last three bytes of memory hold no zero and no newline, so the scan goes on to the first
    // address past the image.
    amem_set(AMEM_SIZE - 3, 'a', 3);
    EXPECT_EQ(fatal_text([] { skip_line(AMEM_SIZE - 3); }),
              "Internal error: memory access at 00200000, outside the emulated 68000 memory.");
    char buf[8];
    // The buffer has room for more than three characters, so the end of memory is reached before
    // the buffer's limit could stop the copy.
    EXPECT_EQ(fatal_text([&] { amem_cstr(AMEM_SIZE - 3, buf, sizeof buf); }),
              "Internal error: memory access at 00200000, outside the emulated 68000 memory.");
}

}  // namespace
