// The game's text-file reader. A file is read whole and translated once, so
// the line and number readers below work on plain bytes in memory.

#include "textfile.h"
#include "res.h"

#include "host_files.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char CHAR_EOF = 26;  // Ctrl+Z ends a DOS text

bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(flow_text* r)
{
    while (r->pos < r->length && is_space(r->text[r->pos]))
        r->pos++;
}

// The length of an open file, 0 when it cannot be told; the read position
// goes back to the start.
long file_length(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long n = std::ftell(f);
    std::rewind(f);
    return n < 0 ? 0 : n;
}

// The raw bytes as the game sees them: up to the first Ctrl+Z, without the
// CR of each CR LF pair. Returns the length kept.
size_t translate(const char* raw, size_t n, char* out)
{
    size_t kept = 0;
    for (size_t i = 0; i < n && raw[i] != CHAR_EOF; i++) {
        if (raw[i] == '\r' && i + 1 < n && raw[i + 1] == '\n')
            continue;
        out[kept++] = raw[i];
    }
    return kept;
}

}  // namespace

bool flow_text_open(flow_text* reader, const char* name)
{
    *reader = flow_text{};
    const host_file f = host_game_open(name, "rb", false);
    if (!f)
        return false;
    const long n = file_length(f.get());
    if (size_t(n) > FLOW_TEXT_MAX)
        return false;
    // The text is translated in place: it is never longer than the bytes
    // it comes from, and each byte is written only after it has been read.
    char* raw = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (raw == nullptr)
        return false;
    const size_t got = std::fread(raw, 1, size_t(n), f.get());
    reader->text = raw;
    reader->length = translate(raw, got, raw);
    return true;
}

char* flow_text_gets(char* line, int size, flow_text* reader)
{
    if (size <= 1 || reader->pos >= reader->length)
        return nullptr;
    size_t n = 0;
    while (n < size_t(size - 1) && reader->pos < reader->length) {
        const char c = reader->text[reader->pos++];
        line[n++] = c;
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return line;
}

bool text_scan_int16(flow_text* reader, int* out)
{
    skip_space(reader);
    size_t at = reader->pos;
    if (at >= reader->length)
        return false;
    const char* t = reader->text;
    const bool minus = t[at] == '-';
    if (minus || t[at] == '+')
        at++;
    if (at >= reader->length || !is_digit(t[at]))
        return false;
    uint16_t value = 0;
    while (at < reader->length && is_digit(t[at]))
        value = uint16_t(value * 10 + (t[at++] - '0'));
    if (minus)
        value = uint16_t(-value);
    *out = int16_t(value);
    reader->pos = at;
    return true;
}

int flow_text_scan_2d(flow_text* reader, int* a, int* b)
{
    if (!text_scan_int16(reader, a))
        return 0;
    if (!text_scan_int16(reader, b))
        return 1;
    skip_space(reader);
    return 2;
}

void flow_text_close(flow_text* reader)
{
    std::free(reader->text);
    *reader = flow_text{};
}

FILE* flow_fopen_game(const char* name, bool keep, const char* mode)
{
    return host_game_open(name, mode, keep).release();
}

int flow_find_list(farptr archive, char* names, farptr* out, int count)
{
    int i = 0;
    for (; i < count && names[4 * i] != '\0'; i++)
        out[i] = res_find(archive, names + 4 * i);
    return i;
}
