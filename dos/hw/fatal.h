#pragma once

// The game's fatal path. Every failure ends the program through fatal, with
// a format held by the executable (a msg_ place) or one of our own, and
// typed arguments:
//   fatal(img_addr(P_msg_cache_full), {dos_img_text(name)});
//   fatal("%s", {dos_img_text(img_addr(P_msg_buffers_full))});
// The message is formatted by dos_format into 512 bytes, the timer is
// restored (speaker off) and host_fatal reports it and exits with status 3.

#include "dosfmt.h"

#include <cstdint>
#include <initializer_list>

// format_lin is the linear address of a format held by the executable.
[[noreturn]] void fatal(uint32_t format_lin, std::initializer_list<dos_arg> args = {});
[[noreturn]] void fatal(const char* format, std::initializer_list<dos_arg> args = {});
