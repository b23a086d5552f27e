// Loading the media readers' module, found beside the platform libraries, once, on first need.
#include "photos/MediaReaders.h"

#include <mutex>
#include <optional>

#include "foundation/LibraryPart.h"

namespace photos {

foundation::Result<const MediaReaders*> mediaReaders() {
  static std::once_flag once;
  // Empty until the one call below fills it with the readers or the Error; a failed load is kept
  // too, so it is not tried again in this process.
  static std::optional<foundation::Result<const MediaReaders*>> readers;
  std::call_once(once, [] {
    auto entry = foundation::loadLibraryPart(kMediaReadersModule, kMediaReadersEntry);
    if (!entry) {
      readers = foundation::Error{"videos and HEIF depth cannot be read (" + entry.error().message + ")"};
      return;
    }
    // The cast is unchecked, so the module's function must match MediaReadersEntry exactly.
    readers = reinterpret_cast<MediaReadersEntry>(*entry)();
  });
  return *readers;
}

foundation::Result<VideoInfo> readVideoInfo(const std::string& file) {
  // A failed load ends here with its Error, before the pointer is used.
  VELORA_TRY(auto readers, mediaReaders());
  return readers->readVideoInfo(file);
}

}  // namespace photos
