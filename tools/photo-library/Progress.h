#pragma once
// The import's progress bar on a terminal (standard error), redrawn in place; nothing when
// standard error is not a terminal.
#include <cstddef>
#include <string>

namespace tool {

class ProgressBar {
 public:
  ProgressBar();
  ~ProgressBar();
  void update(std::size_t done, std::size_t total, const std::string& current);
  // Clears the bar so following lines start clean.
  void finish();

 private:
  bool terminal_;
  bool drawn_ = false;
};

}  // namespace tool
