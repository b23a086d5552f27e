#pragma once
// ImportLock: at most one writer of a library's contents (an import, a watcher's update) at a
// time, across processes. An advisory lock (flock) on "<library>/Import.lock": released when
// the object goes away or its process ends, however it ends, so a killed import never leaves
// the library locked.
#include <filesystem>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace photos {

class VELORA_EXPORT ImportLock {
 public:
  enum class Wait { no, yes };
  // Takes the lock of the library in `folder`. With Wait::no, fails at once with a message
  // saying that another import is running; with Wait::yes, waits for it to finish.
  static foundation::Result<ImportLock> take(const std::filesystem::path& folder, Wait wait);

  ImportLock(ImportLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ImportLock& operator=(ImportLock&&) = delete;
  ImportLock(const ImportLock&) = delete;
  ~ImportLock();

  static constexpr const char* kFileName = "Import.lock";

 private:
  explicit ImportLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace photos
