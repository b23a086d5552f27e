#pragma once
// What import reads from a video container with libavformat: display size (rotation
// applied), duration and creation time. Internal to the library. libavformat is reached through
// the media readers' module (MediaReaders.h), loaded the first time a video is read.
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "foundation/Result.h"

namespace photos {

struct VideoInfo {
  long width = 0;
  long height = 0;
  double duration = 0;
  std::optional<foundation::Date> creationTime;
};

// Thread-safe.
foundation::Result<VideoInfo> readVideoInfo(const std::string& file);

}  // namespace photos
