#include "key_scan.h"

#include <array>
#include <utility>

#include "keys.h"

namespace keys {

namespace {

// Linux input codes 1 to 88 are the set-1 make codes of the same keys
// (Esc 1 up to F12 0x58), apart from 84 and 85, which set 1 has elsewhere
// and which have no name here either way.
constexpr unsigned kLastPlainInput = 88;
constexpr unsigned kHardwareOffset = 8;

// The grey keys that set 1 sends after an E0 prefix, by input code.
constexpr std::array<std::pair<unsigned, int>, 18> kExtendedInputs = {{
    {96, 0x1C},   // keypad Enter
    {97, 0x1D},   // right Ctrl
    {98, 0x35},   // keypad /
    {99, 0x37},   // Print Screen (SysRq)
    {100, 0x38},  // right Alt
    {102, 0x47},  // Home
    {103, 0x48},  // Up
    {104, 0x49},  // Page Up
    {105, 0x4B},  // Left
    {106, 0x4D},  // Right
    {107, 0x4F},  // End
    {108, 0x50},  // Down
    {109, 0x51},  // Page Down
    {110, 0x52},  // Insert
    {111, 0x53},  // Delete
    {125, 0x5B},  // left Windows key
    {126, 0x5C},  // right Windows key
    {127, 0x5D},  // menu key
}};

}  // namespace

int ScanCodeFromHardware(unsigned hardwareKeycode)
{
    if (hardwareKeycode <= kHardwareOffset)
        return 0;
    const unsigned input = hardwareKeycode - kHardwareOffset;
    if (input <= kLastPlainInput)
        return input == 84 || input == 85 ? 0 : static_cast<int>(input);
    for (const auto& [from, scan] : kExtendedInputs)
        if (from == input)
            return kExtended | scan;
    return 0;
}

int ScanCodeFromRawFlags(unsigned rawFlags)
{
    return ScanCodeFromHardware(rawFlags);
}

}  // namespace keys
