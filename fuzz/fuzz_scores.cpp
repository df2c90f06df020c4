// The DOS high-score file: the fuzz bytes are the file, read into the
// table as the game does at the end of a game and the table written back.
#include "flow_data.h"
#include "fuzz_dos.h"
#include "scores.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::memset(mem, 0, sizeof mem);
    put_flow_image();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write(fixture_flow_data().scores_load_name, fuzz_bytes(data, size));
    fuzz_dos_hosted([] {
        score_field names[SCORE_ENTRIES], cars[SCORE_ENTRIES];
        int32_t points[SCORE_ENTRIES];
        scores_load(names, points, cars);
        scores_save(names, points, cars);
    });
    return 0;
}
