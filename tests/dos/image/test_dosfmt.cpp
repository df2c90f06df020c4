// The bounded formatter for the executable's format texts.
#include "archive_builder.h"
#include "dosfmt.h"
#include "mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string fmt(const char* format, std::initializer_list<dos_arg> args = {})
{
    // Results longer than 511 characters would be cut here, since one byte goes to the NUL.
    char out[512];
    dos_format(out, sizeof out, format, args);
    return out;
}

TEST(DosFormat, IntegersFollowTheSixteenBitRules)
{
    EXPECT_EQ(fmt("%d", {-1}), "-1");
    EXPECT_EQ(fmt("%d", {70000}), "4464");  // cut to 16 bits
    EXPECT_EQ(fmt("%d", {0x8000}), "-32768");
    EXPECT_EQ(fmt("%u", {-1}), "65535");
    // Without an l only the low 16 bits count, so 0x1ABCD loses its leading 1; the case of the
    // digits follows the conversion.
    EXPECT_EQ(fmt("%x %X", {0x1ABCD, 0xbeef}), "abcd BEEF");
    EXPECT_EQ(fmt("%ld %lu %lx", {-70000, -1, 0x12345678}), "-70000 4294967295 12345678");
    EXPECT_EQ(fmt("%i", {int16_t(-5)}), "-5");
    // Only the low byte of a character argument counts: 0x14B gives 0x4B, which is K.
    EXPECT_EQ(fmt("%c%c", {'o', 0x14B}), "oK");
}

TEST(DosFormat, FlagsWidthAndPrecision)
{
    EXPECT_EQ(fmt("[%5d|%-5d|%05d]", {42, 42, -42}), "[   42|42   |-0042]");
    EXPECT_EQ(fmt("[%+d|% d|%.3d|%8.3x]", {7, 7, 7, 0xA}), "[+7| 7|007|     00a]");
    EXPECT_EQ(fmt("[%#x|%#X|%#x]", {255, 255, 0}), "[0xff|0XFF|0]");
    // Each star takes its number from the arguments just before the value itself: width 4 then 9,
    // width 3 then ab, precision 2 then wxyz.
    EXPECT_EQ(fmt("[%*d|%-*s|%.*s]", {4, 9, 3, "ab", 2, "wxyz"}), "[   9|ab |wx]");
    EXPECT_EQ(fmt("[%.0d]", {0}), "[]");
    EXPECT_EQ(fmt("[%3c]", {'z'}), "[  z]");
}

TEST(DosFormat, MissingOrMismatchedArgumentsPrintNothing)
{
    EXPECT_EQ(fmt("a%sb%dc"), "abc");
    EXPECT_EQ(fmt("[%5d]"), "[]");
    // A mismatched argument is still used up: if %d left the text in place, %s would print it.
    EXPECT_EQ(fmt("%d/%s", {"text", 3}), "/");
    EXPECT_EQ(fmt("%d %d", {1}), "1 ");
}

TEST(DosFormat, UnknownConversionsStayAsTheyAre)
{
    EXPECT_EQ(fmt("%n%q 100%% %f", {1, 2, 3}), "%n%q 100% %f");
    EXPECT_EQ(fmt("end %"), "end %");
    EXPECT_EQ(fmt("%-5", {1}), "%-5");
}

TEST(DosFormat, OutputIsCutAtItsSize)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    // The whole text would be abcdef-12345; 8 bytes hold 7 characters and the NUL, and the result
    // is the count written, not the length wanted.
    EXPECT_EQ(dos_format(out, sizeof out, "%s-%d", {"abcdef", 12345}), 7u);
    EXPECT_STREQ(out, "abcdef-");
    EXPECT_EQ(dos_format(out, 1, "abc", {}), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(dos_format(out, 0, "abc", {}), 0u);
}

TEST(DosFormat, FormatsAndTextsFromTheImageAreBounded)
{
    std::memset(mem, 0, sizeof mem);
    put_image_text(0x20000, "load %s: %u");
    put_image_text(0x20100, "road.pes");
    char out[512];
    dos_format(out, sizeof out, 0x20000, {dos_img_text(0x20100), 7});
    EXPECT_STREQ(out, "load road.pes: 7");

    // A text without its NUL at the very end of the image stops there.
    std::memset(mem + MEM_SIZE - 3, 'q', 3);
    dos_format(out, sizeof out, "<%s>", {dos_img_text(MEM_SIZE - 3)});
    EXPECT_STREQ(out, "<qqq>");
    dos_format(out, sizeof out, MEM_SIZE - 2, {});
    EXPECT_STREQ(out, "qq");
    EXPECT_EQ(dos_img_string(MEM_SIZE + 5), "");

    // An endless text is read only as far as the bound.
    std::memset(mem + 0x30000, 'a', 4000);
    EXPECT_EQ(dos_img_string(0x30000).size(), DOS_TEXT_MAX);
    dos_format(out, sizeof out, "%.3s%s", {dos_img_text(0x30000), dos_img_text(0x30000)});
    // The first conversion gives 3 characters and the second fills the rest of the buffer, whose
    // 512th byte is the NUL.
    EXPECT_EQ(std::strlen(out), 511u);
    std::memset(mem, 0, sizeof mem);
}

}  // namespace
