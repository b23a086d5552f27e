#pragma once
// Splits work over the rows of a large bitmap into horizontal bands run on their own threads
// (internal to the view toolkit). Small bitmaps run on the calling thread.
#include <functional>

namespace ui {

// Calls `work(firstRow, endRow)` for bands covering [0, rows); returns once every band is
// done. `pixelsPerRow` decides whether splitting is worth it.
void forEachBand(int rows, int pixelsPerRow, const std::function<void(int, int)>& work);

}  // namespace ui
