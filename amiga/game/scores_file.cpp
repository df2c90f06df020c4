// The "HighScores" file: eight records of name, score and second text, one
// line each, then the check value in four hexadecimal digits.

#include "scores.h"

#include "adisk.h"
#include "ahost.h"
#include "amem.h"
#include "files.h"
#include "input.h"
#include "say.h"
#include "textscan.h"
#include "var.h"

#include "file_find.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SCRATCH = 20;
// The longest record: two full slots, the longest score and three line ends.
constexpr uint32_t RECORD_MAX = 2 * (SCORE_SLOT - 1) + 11 + 3;
// Room for eight such records and the check line, so the text is never cut
// (a cut file reads back as a mismatch and loses the table).
constexpr uint32_t SAVE_BLOCK = SCORE_PLACES * RECORD_MAX + 5 + 1;

uint32_t alloc_or_die(uint32_t size)
{
    const uint32_t at = exec_AllocMem(size, MEMF_PUBLIC | MEMF_CLEAR);
    if (at == 0) ahost_fatal("out of memory (high scores)");
    return at;
}

// Copies the field at pos (its bytes up to the first below 32, or the end of
// the file) into a slot of size bytes, cut to fit and always terminated;
// steps over the control byte that ends it, but never over a zero byte.
uint32_t copy_field(uint32_t pos, uint32_t end, uint32_t slot, uint32_t size)
{
    uint32_t n = 0;
    for (; pos < end && amem_rd8(pos) >= 32; pos++)
        if (n + 1 < size) amem_wr8(slot + n++, amem_rd8(pos));
    amem_wr8(slot + n, 0);
    if (pos < end && amem_rd8(pos) != 0) pos++;
    return pos;
}

bool hex_digit(uint8_t c, int& v)
{
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}

// A byte at end or beyond reads as 0, so no scan leaves the file.
uint8_t byte_at(uint32_t pos, uint32_t end) { return pos < end ? amem_rd8(pos) : 0; }

void scan_hex_in(uint32_t pos, uint32_t end, int16_t& value)
{
    while (text_blank(byte_at(pos, end)))
        pos++;
    const uint8_t sign = byte_at(pos, end);
    if (sign == '-' || sign == '+') pos++;
    if (byte_at(pos, end) == '0' && (byte_at(pos + 1, end) | 0x20) == 'x') pos += 2;
    uint16_t v = 0;
    bool any = false;
    for (int d; hex_digit(byte_at(pos, end), d); pos++, any = true)
        v = uint16_t(v << 4 | d);
    if (any) value = int16_t(sign == '-' ? uint16_t(-v) : v);
}

// The score field as read into the scratch block; without a digit the
// place keeps what it held.
void read_score(uint32_t text, uint32_t score)
{
    int32_t v = 0;
    if (amem_scan_decimal(text, v)) amem_wr32(score, uint32_t(v));
}

void reset_table(uint32_t names, uint32_t scores, uint32_t texts)
{
    amem_set(names, 0, SCORE_PLACES * SCORE_SLOT);
    amem_set(texts, 0, SCORE_PLACES * SCORE_SLOT);
    amem_set(scores, 0, SCORE_PLACES * 4);
}

std::string slot_text(uint32_t slot)
{
    char buf[SCORE_SLOT];
    amem_cstr(slot, buf, sizeof buf);
    return buf;
}

// A table whose save failed is the one the game shows for the rest of its
// run in place of what the file holds, so the entry just typed is not lost
// at the next table. It is kept for the disk or folder it failed to reach,
// and goes once a save there succeeds.
struct kept_table {
    std::string source;
    uint8_t scores[SCORE_PLACES * 4], texts[SCORE_PLACES * SCORE_SLOT], names[SCORE_PLACES * SCORE_SLOT];
};
kept_table kept;

void keep_table(uint32_t names, uint32_t scores, uint32_t texts)
{
    kept.source = adisk_source();
    amem_get(kept.scores, scores, sizeof kept.scores);
    amem_get(kept.texts, texts, sizeof kept.texts);
    amem_get(kept.names, names, sizeof kept.names);
}

bool take_kept_table(uint32_t names, uint32_t scores, uint32_t texts)
{
    if (kept.source.empty() || kept.source != adisk_source()) return false;
    amem_put(scores, kept.scores, sizeof kept.scores);
    amem_put(texts, kept.texts, sizeof kept.texts);
    amem_put(names, kept.names, sizeof kept.names);
    return true;
}

// Told on the error stream and in the host's box, as the DOS game tells
// its own: a score just entered would otherwise be lost without a word.
// The game goes on once the box is closed, with none of the keys typed
// for the screens before it (repeats of a key held while the box waited
// among them) waiting in the queue for the screens after it.
void tell_not_saved(const char* why)
{
    char text[600];
    say(text, sizeof text, "The high scores were not saved: %s", why);
    ahost_print_error((std::string(text) + "\n").c_str());
    ahost_error_box(text);
    while (key_available() != 0)
        get_key();
}

}  // namespace

uint16_t scores_check(const uint8_t* text, size_t length)
{
    uint16_t r = 0xFFFF;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint16_t word = uint16_t(text[i] << 8 | text[i + 1]);
        for (int b = 15; b >= 0; b--) {
            const bool feed = ((r >> 15) ^ (word >> b)) & 1;
            r = uint16_t(r << 1);
            if (feed) r ^= 0x1021;
        }
    }
    return r;
}

void scan_hex(uint32_t text, int16_t& value) { scan_hex_in(text, AMEM_SIZE, value); }

int scores_load(uint32_t names, uint32_t scores, uint32_t texts)
{
    if (take_kept_table(names, scores, texts)) return 0;
    const uint32_t scratch = alloc_or_die(SCRATCH);
    const uint32_t file = load_file("HighScores");
    bool matched = false;
    if (file != 0) {
        const uint32_t end = file + var_get(V_last_file_len);
        uint32_t pos = file;
        for (int i = 0; i < SCORE_PLACES; i++) {
            pos = copy_field(pos, end, names + SCORE_SLOT * uint32_t(i), SCORE_SLOT);
            pos = copy_field(pos, end, scratch, SCRATCH);
            read_score(scratch, scores + 4 * uint32_t(i));
            pos = copy_field(pos, end, texts + SCORE_SLOT * uint32_t(i), SCORE_SLOT);
        }
        std::vector<uint8_t> text(pos - file);
        amem_get(text.data(), file, text.size());
        int16_t stored = 0;
        scan_hex_in(pos, end, stored);
        matched = uint16_t(stored) == scores_check(text.data(), text.size());
        free_mem(file);
    }
    if (!matched) reset_table(names, scores, texts);
    exec_FreeMem(scratch, SCRATCH);
    return matched ? 0 : 1;
}

void scores_save(uint32_t names, uint32_t scores, uint32_t texts, bool tell)
{
    const uint32_t block = exec_AllocMem(SAVE_BLOCK, MEMF_PUBLIC | MEMF_CLEAR);
    if (block == 0) {
        keep_table(names, scores, texts);
        if (tell) tell_not_saved("out of memory");
        return;
    }
    uint32_t n = 0;
    for (int i = 0; i < SCORE_PLACES; i++) {
        char line[RECORD_MAX + 1];
        const int len = std::snprintf(line, sizeof line, "%s\n%" PRId32 "\n%s\n",
                                      slot_text(names + SCORE_SLOT * uint32_t(i)).c_str(),
                                      int32_t(amem_rd32(scores + 4 * uint32_t(i))),
                                      slot_text(texts + SCORE_SLOT * uint32_t(i)).c_str());
        amem_put(block + n, line, size_t(len));
        n += uint32_t(len);
    }
    char check[8];
    const int len = std::snprintf(check, sizeof check, "%04x\n", unsigned(scores_check(&amem[block], n)));
    amem_put(block + n, check, size_t(len));
    char why[512];
    const bool saved = adisk_write("HighScores", &amem[block], n + uint32_t(len), why, sizeof why);
    exec_FreeMem(block, SAVE_BLOCK);
    if (saved) {
        kept.source.clear();
        return;
    }
    keep_table(names, scores, texts);
    if (tell) tell_not_saved(why);
}

bool scores_car_file_name(char* out, size_t size, const char* stem, const char* suffix)
{
    const std::string name = std::string(stem) + suffix;
    if (!plat_is_bare_name(name) || name.size() + 1 > size) {
        if (size != 0) out[0] = 0;
        return false;
    }
    std::snprintf(out, size, "%s", name.c_str());
    return true;
}
