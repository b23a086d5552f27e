#pragma once
// RunLog: run.json, written as the run goes. Each record is appended to a temporary file beside
// the target as it comes, so a long run holds none of them in memory; finish() closes the JSON
// array, syncs and renames the file over the target, so a reader sees the last complete log
// or the new one. Dropped unfinished, the temporary file is removed. Main thread only.
#include <cstdio>
#include <filesystem>

#include "RunMode.h"
#include "foundation/Result.h"

namespace widgethost {

class RunLog {
 public:
  // Opens the temporary file for `target`.
  static foundation::Result<std::unique_ptr<RunLog>> create(const std::filesystem::path& target);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // A failed write is remembered and reported by finish().
  void append(const RunRecord& record);
  foundation::Status finish();

 private:
  RunLog(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_;
  std::size_t count_ = 0;
  int error_ = 0;  // errno of the first failed write
};

}  // namespace widgethost
