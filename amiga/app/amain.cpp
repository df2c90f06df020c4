/*
 * Turns the command line into a running game or a listing of its packed files. amain_run reads the
 * options, opens the game directory and loads the program into the memory image; then it either
 * returns check_listing's result or starts the host, connects it and hands control to vk_main. The
 * order matters: loading and checking both read through the opened disk, and the host's services
 * are hooked up only once ahost_init has succeeded.
 */
#include "amain.h"

#include "adisk.h"
#include "ahost.h"
#include "amem.h"
#include "display.h"
#include "files.h"
#include "flow.h"
#include "keybind.h"
#include "options.h"
#include "paula.h"
#include "plat_print.h"
#include "say.h"
#include "var.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t MESSAGE_SIZE = 512;

struct check_counts {
    int32_t files = 0;  // packed files seen
    int32_t bad = 0;    // packed files whose check failed
};

int usage(const char* program)
{
    plat_printf(stderr, "usage: %s [--game-dir DIR] [--scale N] [--original-bugs] [--keys NAME=CODE,...] [--check]\n",
                program);
    return 2;
}

// The leading decimal number, with an optional sign, saturating instead of
// overflowing; 0 when the text does not start with one.
int leading_number(const char* text)
{
    // Leading blanks, which strtol would skip, give 0 here; a lone sign gives 0 as well, because
    // strtol finds no digits after it.
    const char c = text[0];
    if (!(c == '+' || c == '-' || (c >= '0' && c <= '9'))) return 0;
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    // Where long has 64 bits, 3000000000 comes out as INT_MAX; where it has 32, strtol has already
    // stopped at the limit.
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}

// Failures of the game files: always on the error stream, in a box only
// when a window would follow.
int report(const char* message, bool check)
{
    plat_printf(stderr, "%s\n", message);
    if (!check) ahost_error_box(message);
    return 1;
}

bool load_program(char* message)
{
    size_t length = 0;
    uint8_t* vk = adisk_read("vk", &length);
    if (vk == nullptr) {
        say(message, MESSAGE_SIZE, "%s has no vk (the game's program).", adisk_source());
        return false;
    }
    const bool ok = amem_load_exe(vk, length, message, MESSAGE_SIZE);
    // The buffer is released whether or not the load succeeded; on failure the reason is left in
    // message.
    std::free(vk);
    return ok;
}

// Big-endian whatever the host's own order: the bytes 0x12, 0x34 give 0x1234.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Unpacks the file through load_file and compares the checksum of the result in the memory image
// with the one stored in the file's header. Files that cannot be read or are not packed are passed
// over and not counted.
void check_file(const char* name, void* user)
{
    check_counts& counts = *static_cast<check_counts*>(user);
    size_t length = 0;
    uint8_t* data = adisk_read(name, &length);
    if (data == nullptr) return;
    if (!pckd_is_packed(data, length)) {
        std::free(data);
        return;
    }
    const unsigned method = be16(data + 12);
    const uint16_t stored = be16(data + 14);
    std::free(data);
    counts.files++;

    const uint32_t at = load_file(name);
    const uint32_t len = var_get(V_last_file_len);
    uint16_t crc = 0;
    if (at != 0) {
        std::vector<uint8_t> loaded(len);
        amem_get(loaded.data(), at, len);
        crc = pckd_crc16_arc(loaded.data(), loaded.size());
    }
    // An address of 0 means the load failed. It is tested on its own because crc is then still 0
    // and would match a stored checksum of 0.
    const bool ok = at != 0 && crc == stored;
    if (!ok) counts.bad++;
    const char* verdict = ok ? "ok" : (g_original_bugs ? "differs (--original-bugs drops the last byte)" : "MISMATCH");
    plat_printf(stdout, "%-28s method %u  %6u bytes  crc %04X %s\n", name, method, static_cast<unsigned>(len), crc,
                verdict);
    // Gives the unpacked copy back before the next file is loaded, so the listing does not fill
    // the memory image.
    free_mem(at);
}

int check_listing()
{
    plat_printf(stdout, "disk: %s\n", adisk_source());
    for (int i = 0; i < amem_hunk_count(); i++) {
        uint32_t start, size;
        const char* kind;
        bool overlay;
        amem_hunk_info(i, &start, &size, &kind, &overlay);
        plat_printf(stdout, "hunk %d %-4s%s %05X-%05X\n", i, kind, overlay ? " overlay" : "        ",
                    static_cast<unsigned>(start), static_cast<unsigned>(start + size));
    }
    check_counts counts;
    adisk_list(check_file, &counts);
    plat_printf(stdout, "vk ok: %d hunks, image %05X-%05X; %d Pckd files, %d %s\n", amem_hunk_count(), AMEM_LOAD,
                static_cast<unsigned>(amem_image_end()), counts.files, counts.bad, g_original_bugs ? "differ" : "bad");
    // With --original-bugs differences are expected: they are counted and printed but do not make
    // the status 1.
    return counts.bad != 0 && !g_original_bugs ? 1 : 0;
}

}  // namespace

void amain_memory_fault(const char* text) { ahost_fatal("%s", text); }

void amain_connect_host()
{
    amem_set_fatal(amain_memory_fault);
    ahost_set_audio_source(paula_render);
    // Filled by position, so the entries must keep the order of the members. The lambda swaps its
    // arguments, as the display passes the server first and the host takes the priority first.
    display_host = {
        ahost_wait_tof,
        ahost_time_ns,
        ahost_wait_until_ns,
        [](void (*server)(), int priority) { ahost_add_vbl_server(priority, server); },
        ahost_set_frame_source,
    };
}

int amain_run(int argc, char** argv)
{
    amem_set_fatal(amain_memory_fault);
    kb_init(2);
    const char* program = argc > 0 ? argv[0] : "vkport-amiga";
    std::string game_dir = "Game Amiga";
    int scale = 3;
    bool check = false;

    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // An option that needs a value but stands last fails its test below and ends in the usage
        // message.
        const bool has_value = i + 1 < argc;
        if (std::strcmp(arg, "--check") == 0) {
            check = true;
        } else if (std::strcmp(arg, "--original-bugs") == 0) {
            g_original_bugs = 1;
        } else if (std::strcmp(arg, "--game-dir") == 0 && has_value) {
            game_dir = argv[++i];
        } else if (std::strcmp(arg, "--scale") == 0 && has_value) {
            scale = leading_number(argv[++i]);
        } else if (std::strcmp(arg, "--keys") == 0 && has_value) {
            const char* list = argv[++i];
            if (!kb_parse(list)) {
                plat_printf(stderr, "bad --keys list: %s\n", list);
                return 2;
            }
        } else {
            return usage(program);
        }
    }

    char message[MESSAGE_SIZE];
    if (!adisk_open(game_dir.c_str(), message, sizeof message)) return report(message, check);
    if (!load_program(message)) return report(message, check);
    // The listing needs the disk and the loaded hunks but no window, so it ends before the host
    // starts.
    if (check) return check_listing();

    if (!ahost_init(scale)) return 1;
    amain_connect_host();
    const int status = vk_main();
    ahost_shutdown();
    return status;
}
