#pragma once
// Import's readers that need heavy libraries: libavformat for videos (VideoInfo.h) and libheif
// for a HEIF photo's depth image. They live in a module of their own beside the platform
// libraries (libvelora_photos_media.so), loaded the first time import meets a video or a HEIF
// photo, so that a program that never does (the board at its start, a tool listing a library)
// never loads them, nor the video and HEVC codecs they link. Internal to the library.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Result.h"
#include "photos/VideoInfo.h"

namespace photos {

struct MediaReaders {
  foundation::Result<VideoInfo> (*readVideoInfo)(const std::string& file);
  // Whether the HEIF picture in `bytes` holds a depth image.
  bool (*heifHasDepth)(std::span<const std::uint8_t> bytes);
};

// The readers; the first call loads the module (thread-safe: the others wait for it), and every
// later call gives the same readers or the same Error.
foundation::Result<const MediaReaders*> mediaReaders();

// The module's one entry point, by this name: the readers, after libavformat's messages are
// turned off.
using MediaReadersEntry = const MediaReaders* (*)();
inline constexpr const char* kMediaReadersEntry = "velora_photos_media_readers";
inline constexpr const char* kMediaReadersModule = "libvelora_photos_media.so";

}  // namespace photos
