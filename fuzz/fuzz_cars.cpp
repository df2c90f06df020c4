// The Amiga "Cars.Txt": the fuzz bytes are the file, read into the car
// table as the game does at its start, once without and once with the
// original game's faults; each car's file names are made from its line and
// the list is forgotten again.
#include "flow.h"
#include "fuzz_amiga.h"
#include "scores.h"
#include "textscan.h"
#include "var.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("disk/Cars.Txt", fuzz_bytes(data, size));
    fuzz_amiga_both_ways([] {
        fuzz_amiga_image();
        load_cars_txt(1);
        for (int i = 0; i < var_get(V_car_count); i++) {
            char stem[80], name[100];
            amem_cstr(flow_car_line(i), stem, sizeof stem);
            scores_car_file_name(name, sizeof name, stem, "Dash.Shp");
        }
        load_cars_txt(0);
    });
    return 0;
}
