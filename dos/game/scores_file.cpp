// The high-score file: eight entries of two DOS text lines each, the entry
// (name and car in fields of 20, the points in decimal) and its checksum
// in lower-case hexadecimal. The checksum is seeded by the entry's place,
// so an entry moved or edited by hand no longer counts.

#include "scores.h"

#include "dosfmt.h"
#include "host.h"
#include "place.h"
#include "textfile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// An entry line as read: 59 characters with its line feed, and the NUL.
constexpr int LINE_SIZE = 60;
constexpr size_t FIELDS = 2 * SCORE_FIELD;

bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A checksum line: blanks, hexadecimal digits kept in 16 bits, and nothing
// after them but the line's end. Anything else is no checksum at all.
bool parse_checksum(const char* s, size_t n, uint16_t* out)
{
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        i++;
    const size_t first = i;
    uint16_t v = 0;
    for (int d; i < n && (d = hex_digit(s[i])) >= 0; i++)
        v = uint16_t(v * 16 + d);
    if (i == first)
        return false;
    for (; i < n; i++)
        if (!is_space(s[i]))
            return false;
    *out = v;
    return true;
}

// The points after the two fields: blanks, a sign and decimal digits,
// wrapping at 32 bits as the game's long did; no digits give 0.
int32_t parse_points(const char* s, size_t n)
{
    size_t i = 0;
    while (i < n && is_space(s[i]))
        i++;
    const bool minus = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+'))
        i++;
    uint32_t v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; i++)
        v = v * 10u + uint32_t(s[i] - '0');
    return int32_t(minus ? 0u - v : v);
}

void blank_entry(score_field& name, int32_t& score, score_field& car)
{
    std::memset(name, 0, SCORE_FIELD);
    std::memset(car, 0, SCORE_FIELD);
    name[0] = car[0] = ' ';
    score = 0;
}

// A field as the file holds it: its characters up to the first NUL, then
// blanks to the full width.
void put_field(std::string& line, const char* field)
{
    const size_t n = strnlen(field, SCORE_FIELD);
    line.append(field, n);
    line.append(SCORE_FIELD - n, ' ');
}

// The entry line with its line feed, which the checksum covers.
std::string entry_line(const char* name, int32_t score, const char* car)
{
    std::string line;
    put_field(line, name);
    put_field(line, car);
    line += std::to_string(score);
    line += '\n';
    return line;
}

std::string image_name(uint32_t lin) { return dos_img_string(lin); }

// The whole file into a new file beside the old one; false when any write
// failed.
bool write_table(const std::string& path, const score_field* names, const int32_t* scores,
                 const score_field* cars)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = true;
    for (int i = 0; i < SCORE_ENTRIES; i++) {
        const std::string line = entry_line(names[i], scores[i], cars[i]);
        const unsigned crc = score_crc8(line.data(), line.size(), uint8_t(i));
        ok = ok && std::fprintf(f, "%.*s\r\n%x\r\n", int(line.size() - 1), line.data(), crc) > 0;
    }
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

uint8_t score_crc8(const char* bytes, size_t length, uint8_t seed)
{
    uint8_t crc = seed;
    for (size_t i = 0; i < length; i++) {
        crc ^= uint8_t(bytes[i]);
        for (int b = 0; b < 8; b++)
            crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

void scores_load(score_field* names, int32_t* scores, score_field* cars)
{
    int i = 0;
    flow_text text;
    if (flow_text_open(&text, image_name(img_addr(P_scores_file_name_load)).c_str())) {
        char line[LINE_SIZE], check[LINE_SIZE];
        while (i < SCORE_ENTRIES) {
            // Lengths by the reader's position: a NUL inside a line is a
            // byte of it like any other.
            size_t at = text.pos;
            if (flow_text_gets(line, LINE_SIZE, &text) == nullptr)
                break;
            const size_t len = text.pos - at;
            at = text.pos;
            if (flow_text_gets(check, LINE_SIZE, &text) == nullptr)
                break;
            uint16_t sum;
            // A pair that does not check out, or a line too short for both
            // fields, is skipped; the next pair is tried in its place.
            if (!parse_checksum(check, text.pos - at, &sum) || sum != score_crc8(line, len, uint8_t(i)))
                continue;
            const size_t body = line[len - 1] == '\n' ? len - 1 : len;
            if (body < FIELDS)
                continue;
            std::memcpy(names[i], line, SCORE_FIELD);
            std::memcpy(cars[i], line + SCORE_FIELD, SCORE_FIELD);
            scores[i] = parse_points(line + FIELDS, body - FIELDS);
            i++;
        }
        flow_text_close(&text);
    }
    for (; i < SCORE_ENTRIES; i++)
        blank_entry(names[i], scores[i], cars[i]);
}

void scores_save(const score_field* names, const int32_t* scores, const score_field* cars)
{
    char* found = host_game_path(image_name(img_addr(P_scores_file_name_save)).c_str(), true);
    bool saved = false;
    if (found != nullptr) {
        const std::string path = found;
        host_free(found);
        // Renamed over the old file only when complete, so a full disk or
        // a write error never leaves the player without a table.
        const std::string fresh = path + ".new";
        std::error_code ec;
        saved = write_table(fresh, names, scores, cars);
        if (saved)
            std::filesystem::rename(fresh, path, ec);
        saved = saved && !ec;
        if (!saved)
            std::filesystem::remove(fresh, ec);
    }
    // Told where a player started from the launcher sees it too; the game
    // goes on once the box is closed.
    if (!saved) {
        const std::string message = dos_img_string(img_addr(P_scores_save_error_text));
        std::fprintf(stderr, "%s\n", message.c_str());
        host_error_box(message.c_str());
    }
}
