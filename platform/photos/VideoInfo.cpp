// Loading the video reader's module, found beside the import library, once, on first need.
#include "photos/VideoInfo.h"

#include <mutex>
#include <optional>

#include "foundation/LibraryPart.h"

namespace photos {

foundation::Result<VideoInfo> readVideoInfo(const std::string& file) {
  static std::once_flag once;
  static std::optional<foundation::Result<VideoReader>> reader;
  std::call_once(once, [] {
    auto entry = foundation::loadLibraryPart(kVideoReaderModule, kVideoReaderEntry);
    if (!entry) {
      reader = foundation::Error{"videos cannot be read (" + entry.error().message + ")"};
      return;
    }
    reader = reinterpret_cast<VideoReader (*)()>(*entry)();
  });
  if (!*reader) return reader->error();
  return (**reader)(file);
}

}  // namespace photos
