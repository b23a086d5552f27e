/*
 * Redraws one status line on standard error at each update and erases it on finish or destruction,
 * provided a bar was drawn.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace tool {

ProgressBar::ProgressBar() : terminal_(::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::size_t done, std::size_t total, const std::string& current) {
  if (!terminal_ || total == 0) return;
  constexpr int kWidth = 30;
  // Multiplying first keeps the fraction: 5 of 12 gives 150 / 12 = 12 filled cells.
  int filled = static_cast<int>(kWidth * done / total);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::string name = current.size() > 40 ? "..." + current.substr(current.size() - 37) : current;
  std::fprintf(stderr, "\r\033[K[%s] %zu/%zu %s", bar.c_str(), done, total, name.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}

}  // namespace tool
