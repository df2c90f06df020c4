#pragma once

// A small printf for the format texts the player's executable holds. Those
// texts are data, not code we wrote, so they never reach the C library's
// printf: this formatter knows a fixed set of conversions, reads every text
// with a length bound and never writes past its output.
//
//   conversions  %d %i %u %x %X %c %s %%, with l for the 32-bit forms
//                (%ld %lu %lx ...); flags - + space # 0, a width and a
//                precision (digits or *)
//   integers     follow the DOS run-time: without l a value is cut to 16
//                bits (%d -1 and %u 65535 print the same word), with l it is
//                32 bits
//   arguments    typed, one per conversion (a * takes one as well); a
//                conversion without an argument, or with one of the wrong
//                kind, prints nothing
//   anything else (an unknown conversion, %n) is copied as it stands
//
//   char msg[512];
//   dos_format(msg, sizeof msg, img_addr(P_msg_cache_full), {dos_img_text(name)});
//   dos_format(msg, sizeof msg, "%s", {dos_img_text(img_addr(P_msg_buffers_full))});

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

// The longest text read from the image: a format or a %s argument.
inline constexpr size_t DOS_TEXT_MAX = 512;

struct dos_arg {
    enum class kind : uint8_t {
        number,
        image_text,
        host_text
    };
    kind k;
    uint32_t value;    // number: its bits (sign-extended); image_text: linear address
    const char* text;  // host_text

    template <class T>
    requires std::is_integral_v<T>
    constexpr dos_arg(T v) : k(kind::number), value(uint32_t(int64_t(v))), text(nullptr)
    {
    }
    constexpr dos_arg(const char* s) : k(kind::host_text), value(0), text(s) {}

private:
    constexpr dos_arg(kind kk, uint32_t v) : k(kk), value(v), text(nullptr) {}
    friend constexpr dos_arg dos_img_text(uint32_t lin);
};

// A NUL-terminated text in the image at linear address lin.
constexpr dos_arg dos_img_text(uint32_t lin) { return dos_arg(dos_arg::kind::image_text, lin); }

// Formats into out (size bytes, always NUL-terminated when size > 0) and
// returns the length written. The first form reads the format from the
// image at linear address format_lin.
size_t dos_format(char* out, size_t size, uint32_t format_lin, std::initializer_list<dos_arg> args);
size_t dos_format(char* out, size_t size, const char* format, std::initializer_list<dos_arg> args);

// The image text at lin, up to its NUL, at most max characters and never past
// the end of the image.
std::string dos_img_string(uint32_t lin, size_t max = DOS_TEXT_MAX);
