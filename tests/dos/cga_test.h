#pragma once

#include "cga.h"
#include "cga_builder.h"
#include "gfx_draw.h"
#include "place.h"
#include "plat_test.h"
#include "res.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A zeroed image with the 2-bit drawing tables, a fresh adapter in its
// graphics mode (the Hercules card in its graphics page) and the screen
// selected.
class CgaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        std::memset(mem, 0, MEM_SIZE);
        mem_init();
        cga_put_herc_crtc(cga_herc_graphics_crtc(), cga_herc_text_crtc());
        gfx_init();
        if (VK_BUILD == VK_BUILD_HERC)
            gfx_herc_init();
        gfx_init_ega();
        tables = cga_natural_tables();
        cga_put_tables(tables);
        screen = cga_put_screen();
    }
    // A frame of the build's size, composed now.
    std::vector<uint32_t> compose()
    {
        std::vector<uint32_t> frame(size_t(vk_build.frame_w) * vk_build.frame_h, 0x123456);
        gfx_compose(frame.data());
        return frame;
    }
    cga_tables tables;
    farptr screen = 0;
};

// The same with a buffer of W x H bytes selected as the target.
template <uint16_t W, uint16_t H>
class CgaBufferTest : public CgaTest {
protected:
    void SetUp() override
    {
        CgaTest::SetUp();
        buffer = gfx_create_buffer(W, H, 15);
        gfx_select_target(buffer);
    }
    uint8_t* buffer_bytes() { return mem + far_linear(gfx_buffer_picture(buffer)) + 16; }
    // Every pixel of the buffer, row after row.
    std::vector<int> pixels()
    {
        std::vector<int> p;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < 4 * W; ++x)
                p.push_back(cga_target_pixel(buffer, x, y));
        return p;
    }
    farptr buffer = 0;
};
