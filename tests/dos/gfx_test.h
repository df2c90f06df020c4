#pragma once

#include "gfx.h"
#include "gfx_builder.h"
#include "gfx_draw.h"
#include "place.h"
#include "plat_test.h"
#include "res.h"

#include <gtest/gtest.h>

#include <cstring>

// A zeroed image with the uneven drawing tables, a fresh adapter and the
// screen selected.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        std::memset(mem, 0, MEM_SIZE);
        mem_init();
        gfx_put_default_palette(gfx_uneven_palette());
        gfx_init();
        tables = gfx_uneven_tables();
        gfx_put_tables(tables);
        screen = gfx_put_screen();
    }
    uint8_t plane(int p, int off) const { return ega.planes[p][off]; }
    gfx_tables tables;
    farptr screen = 0;
};
