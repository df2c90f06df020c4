// The key dialog's key code on Windows: the scan code and E0 flag of the
// key message's data word, nothing else of it.

#include "key_scan.h"

#include <gtest/gtest.h>

TEST(LauncherKeyScan, WindowsKeyDataGivesTheScanCodeAndTheE0Flag)
{
    struct Case {
        unsigned data;
        int want;
    };
    const Case cases[] = {
        {0x001E0001u, 0x1E},   // A
        {0x00010001u, 0x01},   // Esc
        {0x01480001u, 0x148},  // Up, an E0 key
        {0x011C0001u, 0x11C},  // keypad Enter
        {0x001C0001u, 0x1C},   // Enter
        {0x20380001u, 0x38},   // Alt held: bit 29 is not the key's
        {0x40440005u, 0x44},   // a repeat: bit 30 and the count neither
        {0x0000FFFFu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(keys::ScanCodeFromRawFlags(c.data), c.want);
    }
}
