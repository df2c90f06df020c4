#pragma once

#include "ahost.h"
#include "amain.h"
#include "amem.h"
#include "keybind.h"
#include "plat_test.h"

#include <gtest/gtest.h>

#include <cstdint>

// An Amiga host started on the test machine, shut down after each test.
class AhostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        amem_set_fatal(amain_memory_fault);
        kb_init(2);
        plat_test_machine& m = plat_test_reset();
        m.fail_audio = !with_audio;
        ASSERT_TRUE(ahost_init(3));
        start_ns = m.now_ns;
    }
    void TearDown() override
    {
        ahost_shutdown();
        kb_set_active(false);
    }
    // Moves the virtual clock to offset ns after the host's start and pumps
    // once.
    void pump_at(uint64_t offset)
    {
        m.now_ns = start_ns + offset;
        ahost_pump();
    }
    plat_test_machine& m = plat_test();
    uint64_t start_ns = 0;
    bool with_audio = true;
};

// Signed 16-bit little-endian sample i of the captured audio.
inline int16_t captured_sample(const plat_test_machine& m, size_t i)
{
    return int16_t(uint16_t(m.audio[2 * i] | m.audio[2 * i + 1] << 8));
}
