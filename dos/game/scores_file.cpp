// The high-score file: eight entries of two DOS text lines each, the entry
// (name and car in fields of 20, the points in decimal) and its checksum
// in lower-case hexadecimal. The checksum is seeded by the entry's place,
// so an entry moved or edited by hand no longer counts.

#include "scores.h"

#include "dosfmt.h"
#include "host.h"
#include "host_files.h"
#include "place.h"
#include "textfile.h"

#include <cstdio>
#include <cstring>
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

// The file's text: each entry line, then its checksum, in DOS lines.
std::string table_text(const score_field* names, const int32_t* scores, const score_field* cars)
{
    std::string text;
    for (int i = 0; i < SCORE_ENTRIES; i++) {
        const std::string line = entry_line(names[i], scores[i], cars[i]);
        char sum[8];
        std::snprintf(sum, sizeof sum, "%x", unsigned(score_crc8(line.data(), line.size(), uint8_t(i))));
        text.append(line, 0, line.size() - 1);
        text += "\r\n";
        text += sum;
        text += "\r\n";
    }
    return text;
}

// A table whose save failed is the one this program shows for the rest of
// its run in place of what the file holds, so the entry just typed is not
// lost at the next table. It is kept under the path it failed to reach and
// goes once a save there succeeds.
struct kept_table {
    std::string path;
    score_field names[SCORE_ENTRIES], cars[SCORE_ENTRIES];
    int32_t scores[SCORE_ENTRIES];
};
kept_table kept;

std::string save_path() { return host_game_save_path(image_name(img_addr(P_scores_file_name_save)).c_str()); }

void keep_table(const score_field* names, const int32_t* scores, const score_field* cars)
{
    kept.path = save_path();
    std::memcpy(kept.names, names, sizeof kept.names);
    std::memcpy(kept.cars, cars, sizeof kept.cars);
    std::memcpy(kept.scores, scores, sizeof kept.scores);
}

bool take_kept_table(score_field* names, int32_t* scores, score_field* cars)
{
    if (kept.path.empty() || kept.path != save_path())
        return false;
    std::memcpy(names, kept.names, sizeof kept.names);
    std::memcpy(cars, kept.cars, sizeof kept.cars);
    std::memcpy(scores, kept.scores, sizeof kept.scores);
    return true;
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
    if (take_kept_table(names, scores, cars))
        return;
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
    const std::string text = table_text(names, scores, cars);
    std::string why;
    if (host_save_game_file(image_name(img_addr(P_scores_file_name_save)).c_str(), text.data(), text.size(), &why)) {
        kept.path.clear();
        return;
    }
    keep_table(names, scores, cars);
    // The box holds the executable's own text; the error stream says
    // which file failed and why as well. Told where a player started from
    // the launcher sees it too; the game goes on once the box is closed.
    const std::string message = dos_img_string(img_addr(P_scores_save_error_text));
    host_print_error((message + "\nThe high scores were not saved: " + why + "\n").c_str());
    host_error_box(message.c_str());
}
