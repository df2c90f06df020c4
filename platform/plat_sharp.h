#pragma once

#include <cstdint>

// Sharp scaling done by the processor, for renderers that would do it in
// software anyway: nearest scaling to the largest whole multiple on each
// axis, then linear scaling to the output size, in one pass, redoing only
// the output rows whose source rows changed since the last call.

// Scaling of src_w x src_h pixels to out_w x out_h; the next call of
// plat_sharp_scale redoes every row.
void plat_sharp_setup(int src_w, int src_h, int out_w, int out_h);
// Scales src (row length src_w) into picture, out_w x out_h XRGB8888 with
// rows pitch pixels apart, which must hold what the last call left there.
// changed holds one flag per source row, nonzero where the row may differ
// from the last call's; without it every row is compared with a copy of
// the last source. Returns false when no source row changed, or none that
// an output row reads; otherwise rows *first to *first + *count - 1 of the
// picture hold every row rewritten.
bool plat_sharp_scale(const uint32_t* src, const uint8_t* changed, uint32_t* picture, int pitch, int* first, int* count);
// Frees the buffers.
void plat_sharp_release();
