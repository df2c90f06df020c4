#include "settings_text.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t kMark = 0xFEFF;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool DecodeUtf8(const unsigned char* p, const unsigned char* end, std::u32string* out)
{
    while (p != end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            out->push_back(lead);
            continue;
        }
        const int more = lead >= 0xF0 ? 3 : (lead >= 0xE0 ? 2 : (lead >= 0xC0 ? 1 : 0));
        if (more == 0 || lead > 0xF4 || end - p < more)
            return false;
        char32_t c = lead & (0x3F >> more);
        for (int i = 0; i < more; i++, p++) {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = c << 6 | (*p & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[more] || !IsScalar(c))
            return false;
        out->push_back(c);
    }
    return true;
}

// UTF-16 or UTF-32 in units of width bytes, big- or little-endian.
bool DecodeUnits(const unsigned char* p, const unsigned char* end, int width, bool big, std::u32string* out)
{
    if ((end - p) % width != 0)
        return false;
    auto unit = [&]() {
        char32_t u = 0;
        for (int i = 0; i < width; i++)
            u |= char32_t(p[big ? i : width - 1 - i]) << (8 * (width - 1 - i));
        p += width;
        return u;
    };
    while (p != end) {
        char32_t c = unit();
        if (width == 2 && c >= 0xD800 && c <= 0xDBFF) {
            if (p == end)
                return false;
            const char32_t low = unit();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10 | (low - 0xDC00));
        }
        if (!IsScalar(c))
            return false;
        out->push_back(c);
    }
    return true;
}

void AppendUtf8(char32_t c, std::string* out)
{
    if (c < 0x80) {
        out->push_back(char(c));
        return;
    }
    const int more = c < 0x800 ? 1 : (c < 0x10000 ? 2 : 3);
    static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out->push_back(char(kLead[more] | (c >> (6 * more))));
    for (int i = more - 1; i >= 0; i--)
        out->push_back(char(0x80 | ((c >> (6 * i)) & 0x3F)));
}

struct Mark {
    const char* bytes;
    size_t size;
    int width;  // 1: UTF-8
    bool big;
};

// Longest first: a UTF-32 little-endian mark starts like a UTF-16 one.
// clang-format off
constexpr Mark kMarks[] = {
    {"\xFF\xFE\0\0", 4, 4, false}, {"\0\0\xFE\xFF", 4, 4, true}, {"\xEF\xBB\xBF", 3, 1, false},
    {"\xFF\xFE", 2, 2, false},     {"\xFE\xFF", 2, 2, true},
};
// clang-format on

}  // namespace

std::optional<std::string> SettingsFileText(const char* bytes, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + size;
    std::u32string text;
    const Mark* mark = nullptr;
    for (const Mark& m : kMarks)
        if (size >= m.size && std::memcmp(bytes, m.bytes, m.size) == 0) {
            mark = &m;
            break;
        }
    if (mark == nullptr) {
        if (!DecodeUtf8(p, end, &text)) {
            text.assign(p, end);  // Latin-1: each byte its own character
        }
    } else if (mark->width == 1 ? !DecodeUtf8(p + mark->size, end, &text)
                                : !DecodeUnits(p + mark->size, end, mark->width, mark->big, &text)) {
        return std::nullopt;
    }
    if (text.find(U'\0') != std::u32string::npos)
        return std::nullopt;
    // A mark written again after the first would be taken for the file's
    // mark once the file is written in UTF-8, and the first line would
    // read differently from then on.
    const size_t start = text.find_first_not_of(kMark);
    std::string utf8;
    for (size_t i = start == std::u32string::npos ? text.size() : start; i < text.size(); i++)
        AppendUtf8(text[i], &utf8);
    return utf8;
}
