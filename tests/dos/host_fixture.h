#pragma once

#include "host.h"
#include "keybind.h"
#include "plat_test.h"

#include <gtest/gtest.h>

// A host started on the test machine, shut down after each test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kb_init(1);
        plat_test_machine& m = plat_test_reset();
        m.fail_audio = !with_audio;
        ASSERT_TRUE(host_init("/nonexistent-game", 3));
    }
    void TearDown() override
    {
        host_shutdown();
        host_set_frame_rate(8);
        kb_set_active(false);
    }
    plat_test_machine& m = plat_test();
    bool with_audio = true;
};
