#pragma once

// The launcher's key code of a pressed key (its set-1 make code, 0x100 for
// an E0 key; 0 for a key the set-1 keyboard does not have), from the raw
// key flags of the library's key event. One source per system
// (key_scan_posix.cpp, key_scan_win.cpp).

namespace keys {

int ScanCodeFromRawFlags(unsigned rawFlags);

#ifndef _WIN32
// The raw flags under GTK are the X11 hardware keycode: the Linux input
// code + 8.
int ScanCodeFromHardware(unsigned hardwareKeycode);
#endif

}  // namespace keys
