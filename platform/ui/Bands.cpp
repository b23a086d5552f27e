/*
 * Divides a bitmap's rows into at most eight bands, runs the first on the calling thread and joins
 * the rest before returning. `work` must therefore tolerate concurrent calls on separate rows.
 */
#include "ui/Bands.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace ui {

void forEachBand(int rows, int pixelsPerRow, const std::function<void(int, int)>& work) {
  constexpr long kPixelsPerBand = 1 << 19;  // below about half a megapixel, one thread does it
  long pixels = static_cast<long>(rows) * pixelsPerRow;
  int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Under 1,048,576 pixels the quotient is below 2, so no thread starts.
  int bands = static_cast<int>(std::clamp<long>(pixels / kPixelsPerBand, 1, std::min(cores, 8)));
  if (bands <= 1 || rows < bands) {
    work(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(bands - 1);
  int step = (rows + bands - 1) / bands;
  for (int b = 1; b < bands; ++b) {
    int y0 = b * step, y1 = std::min(rows, y0 + step);
    // Rounding step up can leave late bands empty: 9 rows in 8 bands give step 2, and band 5 would
    // start at 10.
    if (y0 < y1) threads.emplace_back([&work, y0, y1] { work(y0, y1); });
  }
  work(0, std::min(rows, step));
  for (auto& t : threads) t.join();
}

}  // namespace ui
