/*
 * Expands a format text and typed arguments into a bounded buffer. dos_format copies plain
 * characters and hands each % to convert, which reads the flags and sizes, takes arguments in
 * order from fmt_args and passes the value to put_number, put_text or put_field. All output ends
 * up in the single-character fmt_out::put, which drops what does not fit, so the other steps need
 * no room checks of their own.
 */
#include "dosfmt.h"

#include "mem.h"

#include <algorithm>

namespace {

// Widths and precisions beyond this cannot matter in a 512-byte message.
constexpr int FIELD_MAX = 1024;

struct fmt_out {
    char* out;
    size_t size;
    size_t len;

    void put(char c)
    {
        // One byte stays free for the final NUL: a size of 4 stores three characters. len counts
        // only what was stored, so a cut message returns its cut length.
        if (len + 1 < size)
            out[len++] = c;
    }
    void put(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            put(s[i]);
    }
    void pad(char c, int n)
    {
        for (int i = 0; i < n; i++)
            put(c);
    }
};

struct fmt_spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    bool is_long = false;
    int width = 0;
    int precision = -1;  // -1: none given
};

class fmt_args {
public:
    fmt_args(const dos_arg* begin, const dos_arg* end) : it_(begin), end_(end) {}
    const dos_arg* next() { return it_ == end_ ? nullptr : it_++; }

private:
    const dos_arg* it_;
    const dos_arg* end_;
};

// Fills with spaces only; the 0 flag has no effect on texts and characters.
void put_field(fmt_out& o, const fmt_spec& f, const char* body, size_t n)
{
    int fill = f.width > int(n) ? f.width - int(n) : 0;
    if (!f.left)
        o.pad(' ', fill);
    o.put(body, n);
    if (f.left)
        o.pad(' ', fill);
}

void put_number(fmt_out& o, const fmt_spec& f, char conv, uint32_t raw)
{
    bool neg = false;
    uint32_t mag;
    if (conv == 'd' || conv == 'i') {
        // Without l only the low word counts, so 40000 prints as -25536.
        int32_t v = f.is_long ? int32_t(raw) : int32_t(int16_t(raw));
        neg = v < 0;
        // Negating as unsigned gives the lowest 32-bit value its magnitude without signed
        // overflow.
        mag = neg ? 0u - uint32_t(v) : uint32_t(v);
    } else {
        mag = f.is_long ? raw : uint16_t(raw);
    }
    const unsigned base = conv == 'x' || conv == 'X' ? 16 : 10;
    const char* digit_set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    char digits[16];
    int nd = 0;
    for (uint32_t m = mag; m != 0; m /= base)
        digits[nd++] = digit_set[m % base];
    // Zero yields no digits in the loop above, so this minimum of 1 prints its "0". An explicit
    // precision of 0 prints no digit for it.
    int min_digits = f.precision < 0 ? 1 : f.precision;

    // Two characters at most: a sign needs base 10, the 0x prefix base 16.
    char head[3];
    int nh = 0;
    if (neg)
        head[nh++] = '-';
    else if (f.plus && base == 10 && conv != 'u')
        head[nh++] = '+';
    else if (f.space && base == 10 && conv != 'u')
        head[nh++] = ' ';
    if (f.alt && base == 16 && mag != 0) {
        head[nh++] = '0';
        head[nh++] = conv;
    }

    int zeros = std::max(min_digits - nd, 0);
    int body = nh + zeros + nd;
    int fill = f.width > body ? f.width - body : 0;
    // The fill becomes zeros after the sign: -42 with %05d has a body of 3 and a fill of 2, giving
    // -0042. The - flag or a precision turns this off.
    if (f.zero && !f.left && f.precision < 0) {
        zeros += fill;
        fill = 0;
    }
    if (!f.left)
        o.pad(' ', fill);
    o.put(head, size_t(nh));
    o.pad('0', zeros);
    while (nd > 0)
        o.put(digits[--nd]);
    if (f.left)
        o.pad(' ', fill);
}

void put_text(fmt_out& o, const fmt_spec& f, const dos_arg& a)
{
    // The limit is checked before each character is read, so a host text with a precision needs no
    // NUL within it. A null host text counts as empty but is still padded to the width.
    size_t limit = f.precision < 0 ? DOS_TEXT_MAX : std::min(size_t(f.precision), DOS_TEXT_MAX);
    std::string text;
    if (a.k == dos_arg::kind::image_text) {
        text = dos_img_string(a.value, limit);
    } else if (a.text != nullptr) {
        size_t n = 0;
        while (n < limit && a.text[n] != '\0')
            n++;
        text.assign(a.text, n);
    }
    put_field(o, f, text.data(), text.size());
}

// Reads digits or a * into n; false when a * finds no number to take.
bool read_field(const char*& p, fmt_args& args, int& n, bool& negative)
{
    negative = false;
    if (*p == '*') {
        p++;
        const dos_arg* a = args.next();
        if (a == nullptr || a->k != dos_arg::kind::number)
            return false;
        int v = int16_t(a->value);
        negative = v < 0;
        n = std::min(negative ? -v : v, FIELD_MAX);
        return true;
    }
    n = 0;
    // Capping at each digit keeps a long digit string from overflowing n.
    while (*p >= '0' && *p <= '9')
        n = std::min(n * 10 + (*p++ - '0'), FIELD_MAX);
    return true;
}

// One conversion from just past its '%'; returns where the format goes on.
const char* convert(fmt_out& o, const char* p, fmt_args& args)
{
    // Points at the % so that an unknown conversion can be copied whole.
    const char* start = p - 1;
    fmt_spec f;
    for (;; p++) {
        if (*p == '-') f.left = true;
        else if (*p == '+') f.plus = true;
        else if (*p == ' ') f.space = true;
        else if (*p == '#') f.alt = true;
        else if (*p == '0') f.zero = true;
        else break;
    }
    bool negative = false;
    bool have_args = read_field(p, args, f.width, negative);
    if (negative)
        f.left = true;
    if (*p == '.') {
        p++;
        // read_field stands first in the && so that it runs even after a failed width; otherwise
        // the precision would stay unread and its argument untaken.
        have_args = read_field(p, args, f.precision, negative) && have_args;
        // A negative * precision counts as none given, whereas a negative width means left
        // alignment.
        if (negative)
            f.precision = -1;
    }
    if (*p == 'l') {
        f.is_long = true;
        p++;
    }
    const char conv = *p;
    switch (conv) {
    case '%':
        o.put('%');
        return p + 1;
    // clang-format off
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'c': {
        // clang-format on
        const dos_arg* a = args.next();
        // The argument is already taken even if its kind is wrong, so later conversions still get
        // their own.
        if (have_args && a != nullptr && a->k == dos_arg::kind::number) {
            if (conv == 'c') {
                char c = char(uint8_t(a->value));
                put_field(o, f, &c, 1);
            } else {
                put_number(o, f, conv, a->value);
            }
        }
        return p + 1;
    }
    case 's': {
        const dos_arg* a = args.next();
        if (have_args && a != nullptr && a->k != dos_arg::kind::number)
            put_text(o, f, *a);
        return p + 1;
    }
    default:
        // Not ours to interpret (%n among them): copied as it stands.
        if (conv == '\0') {
            // The format ended inside a conversion. Returning p itself, not p + 1, lets dos_format
            // see the NUL and finish.
            o.put(start, size_t(p - start));
            return p;
        }
        o.put(start, size_t(p + 1 - start));
        return p + 1;
    }
}

}  // namespace

std::string dos_img_string(uint32_t lin, size_t max)
{
    std::string s;
    for (uint32_t at = lin; at < MEM_SIZE && s.size() < max && mem[at] != 0; at++)
        s.push_back(char(mem[at]));
    return s;
}

size_t dos_format(char* out, size_t size, const char* format, std::initializer_list<dos_arg> args)
{
    if (size == 0)
        return 0;
    fmt_out o{out, size, 0};
    fmt_args a(args.begin(), args.end());
    for (const char* p = format; *p != '\0';) {
        if (*p == '%')
            p = convert(o, p + 1, a);
        else
            o.put(*p++);
    }
    // put keeps len below size, so the NUL has room even after a cut.
    out[o.len] = '\0';
    return o.len;
}

size_t dos_format(char* out, size_t size, uint32_t format_lin, std::initializer_list<dos_arg> args)
{
    // The copy ends in a NUL even when the image text was cut at DOS_TEXT_MAX, which the walk over
    // the format depends on.
    const std::string format = dos_img_string(format_lin);
    return dos_format(out, size, format.c_str(), args);
}
