#pragma once
// What import reads from a video container with libavformat: display size (rotation
// applied), duration and creation time. Internal to the library.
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

foundation::Result<VideoInfo> readVideoInfo(const std::string& file);

}  // namespace photos
