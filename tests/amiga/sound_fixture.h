#pragma once

#include "adisk.h"
#include "ahost_fixture.h"
#include "amem.h"
#include "amiga_game.h"
#include "hunk_builder.h"
#include "options.h"
#include "paula.h"
#include "sfx.h"
#include "sound_builder.h"
#include "var.h"

#include <string>

// The expected program in the image, the host on the test machine, the
// audio chip and the sound-effect driver started, and a folder of game
// files that a test may fill before open_files.
class SoundTest : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        m.queued_override = 0;  // a device that keeps up: every tick is heard
        const bytes vk = make_expected_vk();
        char message[256];
        ASSERT_TRUE(amem_load_exe(vk.data(), vk.size(), message, sizeof message)) << message;
        g_original_bugs = 0;
        paula_init();
        ahost_set_audio_source(paula_render);
        sfx_init();
    }
    void TearDown() override
    {
        sfx_shutdown();
        adisk_close();
        g_original_bugs = 0;
        AhostTest::TearDown();
    }
    // A folder of loose files: the program file beside the given ones.
    void open_files(amiga_files files)
    {
        files.push_back({"vk", make_expected_vk()});
        write_amiga_folder(dir.path() + "/game", files);
        char message[512];
        ASSERT_TRUE(adisk_open((dir.path() + "/game").c_str(), message, sizeof message)) << message;
    }
    // n vertical blanks on the virtual clock.
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            ahost_wait_tof();
    }
    // Field at offset of sound-effect channel c's record.
    static uint32_t sfx_field(int c, uint32_t offset) { return var_at(V_sfx_channels, c) + offset; }
    TempDir dir;
};
