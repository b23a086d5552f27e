#pragma once
// What import reads from a video container with libavformat: display size (rotation
// applied), duration and creation time. Internal to the library. libavformat lives in a module
// of its own beside the import library (libvelora_photos_video.so), loaded the first time a
// video is read, so that a program that never meets a video never loads it.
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

// Thread-safe; the first call loads the module (the others wait for it).
foundation::Result<VideoInfo> readVideoInfo(const std::string& file);

// The module's one entry point, by this name: the reader, after libavformat's messages are
// turned off.
using VideoReader = foundation::Result<VideoInfo> (*)(const std::string& file);
inline constexpr const char* kVideoReaderEntry = "velora_photos_video_reader";
inline constexpr const char* kVideoReaderModule = "libvelora_photos_video.so";

}  // namespace photos
