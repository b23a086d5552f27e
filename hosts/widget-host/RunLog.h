#pragma once
// RunLog: run.json, written as the run goes. Each record is appended to a temporary file beside
// the target as it comes, so a long run holds none of them in memory; finish() closes the JSON
// array, syncs and renames the file over the target, so a reader sees the last complete log
// or the new one. Dropped unfinished, the temporary file is removed. Main thread only.
#include <filesystem>
#include <memory>
#include <optional>

#include "RunMode.h"
#include "foundation/AtomicFile.h"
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
  explicit RunLog(foundation::AtomicFileWriter file);

  foundation::AtomicFileWriter file_;
  std::size_t count_ = 0;
  std::optional<foundation::Error> error_;  // the first failed write
};

}  // namespace widgethost
