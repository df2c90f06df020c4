// The Amiga "HighScores" file: the fuzz bytes are the file, read into a
// table block laid out as the high-score screens lay theirs, and the table
// written back.
#include "amem.h"
#include "fuzz_amiga.h"
#include "scores.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/HighScores", fuzz_bytes(data, size));
    plat_test_reset();
    fuzz_amiga_image();
    fuzz_guard([] {
        const uint32_t table = exec_AllocMem(SCORE_TABLE_SIZE, MEMF_PUBLIC | MEMF_CLEAR);
        const uint32_t names = table + SCORE_NAMES_AT, texts = table + SCORE_TEXTS_AT;
        if (scores_load(names, table, texts) == 0) {
            scores_save(names, table, texts, false);
            if (scores_load(names, table, texts) != 0) __builtin_trap();  // what was written reads back
        }
        exec_FreeMem(table, SCORE_TABLE_SIZE);
    });
    return 0;
}
