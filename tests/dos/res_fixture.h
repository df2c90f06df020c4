#pragma once

#include "archive_builder.h"
#include "fatal_capture.h"
#include "host.h"
#include "keybind.h"
#include "mem.h"
#include "place.h"
#include "plat_test.h"
#include "res.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

// A zeroed image holding the archive code's texts, the memory set up as at
// start, and a host on the test machine whose game folder is a fresh
// temporary one.
class ResTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(mem, 0, sizeof mem);
        put_res_messages();
        mem_init();
        start_host();
    }
    void TearDown() override
    {
        host_shutdown();
        kb_set_active(false);
    }
    void start_host()
    {
        kb_init(1);
        plat_test_reset().fail_audio = true;
        testing::internal::CaptureStderr();  // "audio unavailable"
        ASSERT_TRUE(host_init(dir.path().c_str(), 3));
        testing::internal::GetCapturedStderr();
    }

    // An image text in a scratch area of its own (16 bytes a text), returned
    // as its linear address.
    uint32_t text(const std::string& s)
    {
        const uint32_t lin = 0x0E0000 + 16 * uint32_t(texts++);
        put_image_text(lin, s);
        return lin;
    }

    // Runs f, which must end through the fatal path, and returns the message
    // (after checking that it was printed as "fatal: message"). The host is
    // started again, so a test may go on.
    std::string fatal_of(const std::function<void()>& f)
    {
        const std::string message = fatal_text(f);
        start_host();
        return message;
    }

    TempDir dir;
    int texts = 0;
};

inline uint16_t cache_seg(int i) { return mem_rd16(img_at(P_cache_table, i) + 14); }
inline uint16_t cache_size(int i) { return mem_rd16(img_at(P_cache_table, i) + 12); }
inline std::string cache_name(int i) { return dos_img_string(img_at(P_cache_table, i), 12); }
