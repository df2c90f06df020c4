#include "key_scan.h"

namespace keys {

// The key message's data word: bits 16 to 23 the scan code, bit 24 the E0
// flag, which lands on 0x100; the bits above (Alt held, repeats) are not
// the key's.
int ScanCodeFromRawFlags(unsigned rawFlags)
{
    return static_cast<int>((rawFlags >> 16) & 0x1FF);
}

}  // namespace keys
