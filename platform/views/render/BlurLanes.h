#pragma once
// The shadow blur's fast path: box passes over sixteen lines (rows or columns) at once, one
// line per 8-bit lane of the processor's vector registers. Same arithmetic as the plain passes
// in Blur.cpp (rounded 16-bit reciprocal, clear beyond the edges), hence the same bytes.
#include <cstdint>

namespace views::paint::lanes {

// True when this build has the lane passes and radius r suits them (window sums fit 16 bits).
bool available(int r);

// `passes` box passes of radius r down every column, or along every row, of `w` x `h` bytes
// (rows `stride` apart), in place. Require available(r).
void blurColumns(std::uint8_t* data, int w, int h, int stride, int r, int passes);
void blurRows(std::uint8_t* data, int w, int h, int stride, int r, int passes);

}  // namespace views::paint::lanes
