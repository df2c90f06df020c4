#pragma once

#include "mem.h"
#include "place.h"
#include "scene_project.h"

#include <cstdint>

// Writers of the projection's places that the road drawing reads, for the
// tests of every build's driving view.
struct SceneViews {
    static void put16(uint16_t off, int i, int v) { mem_wr16(img_ds(uint16_t(off + i)), uint16_t(v)); }
    static void put8(uint16_t off, int i, int v) { mem_wr8(img_ds(uint16_t(off + i)), uint8_t(v)); }

    // Both views as a projection that reached no row leaves them.
    static void reset_views()
    {
        for (const proj_view* v : {&PROJ_MAIN, &PROJ_MIRROR}) {
            put8(v->top_row, 0, v->mirror ? 17 : 111);
            put16(v->min_left, 0, 321);
            put16(v->min_left_row, 0, v->mirror ? 30 : 140);
            put16(v->min_right, 0, 321);
            put16(v->min_right_step, 0, 0);
            put16(v->step_end, 0, 0);
        }
    }

    // The four edges of screen row r of a view.
    static void row_edges(const proj_view& v, int r, int lo, int li, int ri, int ro)
    {
        put16(v.row_left_outer, 2 * r, lo);
        put16(v.row_left_inner, 2 * r, li);
        put16(v.row_right_inner, 2 * r, ri);
        put16(v.row_right_outer, 2 * r, ro);
    }
};
