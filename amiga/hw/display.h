#pragma once

#include <cstdint>

// The display hardware as the game sees it: the view loaded and the view
// shown, sprite DMA, and the merged copper programs. The graphics library
// (gfx_MrgCop) freezes a view's geometry and copper instructions into a
// snapshot slot here; compose draws the shown view's snapshot with the
// live bitplanes, colour tables and sprite data.

// A viewport keeps up to SNAP_COP copper instructions: the high-score table
// takes 133: four bands of a WAIT and 32 colour moves, and its end.
inline constexpr int SNAP_VIEWS = 4, SNAP_VPORTS = 4, SNAP_COP = 256;

struct cop_ins {
    uint16_t op, a, b;  // WAIT: line, horizontal; MOVE: register, value
};

struct vp_snap {
    int16_t dx, dy, rx, ry;  // DxOffset, DyOffset, RxOffset, RyOffset
    uint16_t dwidth, dheight, modes, bytes_per_row, rows;
    int depth;  // the bitmap's Depth, at most 6
    uint32_t colormap;
    uint32_t planes[8];  // 0 at and above depth
    int ncop;
    cop_ins cop[SNAP_COP];
};

struct view_snap {
    uint32_t view;  // 0: a free slot
    int nvp;
    vp_snap vp[SNAP_VPORTS];
};

extern uint32_t loaded_view, shown_view;
extern int sprite_dma;
extern view_snap snaps[SNAP_VIEWS];

// Forgets every view, snapshot and the sprite DMA state (a new image).
void display_reset();
// The snapshot that holds the view, or nullptr.
const view_snap* display_snap(uint32_t view);
// The slot a new snapshot of the view goes to: the one holding it, else a
// free one, else the first.
view_snap* display_slot(uint32_t view);
// The vertical blank: the view loaded is the view shown from now on.
void display_vbl();

// 32 colours of a colour map in 0x0RGB, zero beyond its Count.
void load_palette(uint32_t colormap, uint16_t out[32]);

// The picture: 640 x 200 pixels of 0x00RRGGBB in the host's 640-pixel-wide
// frame buffer (rows 0-199 of its 640 x 256). Returns whether any pixel
// differs from what the buffer held.
inline constexpr int FRAME_W = 640, FRAME_H = 200;
bool compose(uint32_t* frame);
// The same for a frame that only this writes (the host's): a line whose
// indices and colours are those it last put there is left as it is. rows
// gets one flag a line, nonzero where the line's pixels changed.
bool compose_kept(uint32_t* frame, uint8_t* rows);

// The host services the display code needs. The host fills them in when it
// starts; until then waits return at once and the clock stands at 0, which
// is also how tests drive them with their own clock.
struct display_host_ops {
    void (*wait_tof)();               // returns after the next 60 Hz tick
    uint64_t (*now_ns)();             // the host clock
    void (*wait_until_ns)(uint64_t);  // pumps until the clock reaches the time
    void (*add_vbl_server)(void (*server)(), int priority);
    void (*set_frame_source)(bool (*source)(uint32_t* frame, uint8_t* rows), int width, int height);
};
extern display_host_ops display_host;
