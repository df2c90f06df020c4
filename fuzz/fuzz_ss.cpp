// The ".ss" showroom script: the fuzz bytes are the script of the second
// car of the synthetic game, whose drive out of the showroom is played on
// the virtual clock after the game's start and the car's showroom.
#include "flow.h"
#include "flow_data.h"
#include "fuzz_dos.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    write_flow_files(fuzz_dir().path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write(fixture_flow_data().cars[1] + ".ss", fuzz_bytes(data, size));
    std::memset(mem, 0, sizeof mem);
    put_flow_image();
    fuzz_dos_hosted([] {
        flow_start();
        show_car(1, 0);
        showroom_drive_away(1);
    });
    return 0;
}
