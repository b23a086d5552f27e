// The media readers' module (MediaReaders.h): libavformat and libheif behind one entry point.
#include "photos/MediaReaders.h"

#include <libheif/heif.h>

#include <cmath>

#include "foundation/Export.h"
#include "photos/Metadata.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace photos {

namespace {

// Returns the picture size as shown, the duration in seconds and the creation time; an error when
// the file does not open, has no video stream or gives no picture size.
foundation::Result<VideoInfo> readWithLibavformat(const std::string& file) {
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) < 0)
    return foundation::Error{"not a video this library reads"};
  // Declared only after a successful open, because a failed avformat_open_input frees the context
  // itself. From here on each return closes the input through the destructor.
  struct Closer {
    AVFormatContext** context;
    ~Closer() { avformat_close_input(context); }
  } closer{&context};

  int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0 || context->streams[index]->codecpar->width <= 0) {
    // Some containers only know their streams after a look at the packets.
    if (avformat_find_stream_info(context, nullptr) < 0) return foundation::Error{"unreadable video container"};
    index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  }
  if (index < 0) return foundation::Error{"no video stream"};
  AVStream* stream = context->streams[index];

  VideoInfo info;
  info.width = stream->codecpar->width;
  info.height = stream->codecpar->height;
  if (info.width <= 0 || info.height <= 0) return foundation::Error{"video stream without a picture size"};
  // The size is swapped only for an odd number of quarter turns: 1920 x 1080 with a rotation of
  // -90 gives quarter = 1 and becomes 1080 x 1920, while 180 gives 2 and keeps the size.
  if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
    double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    long quarter = std::lround(std::fabs(rotation) / 90.0);
    if (quarter % 2 == 1) std::swap(info.width, info.height);
  }
  // The container's duration counts in AV_TIME_BASE units (2,500,000 is 2.5 s), the stream's in
  // its own time base (90,000 ticks of 1/30,000 is 3 s). With neither known, the duration stays 0.
  if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
    info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
  else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    info.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);

  // The container's tag wins; the stream's is used when the container has none or holds one that
  // does not parse.
  for (AVDictionary* metadata : {context->metadata, stream->metadata}) {
    if (const AVDictionaryEntry* entry = av_dict_get(metadata, "creation_time", nullptr, 0)) {
      info.creationTime = parseMetadataDate(entry->value);
      if (info.creationTime) break;
    }
  }
  return info;
}

// Bytes that libheif cannot parse, or that have no primary image, count as having no depth.
bool heifHasDepth(std::span<const std::uint8_t> bytes) {
  heif_context* context = heif_context_alloc();
  bool depth = false;
  // The context refers to the caller's bytes instead of copying them, so they must outlive it; it
  // is freed before this function returns.
  heif_error error = heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr);
  if (error.code == heif_error_Ok) {
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
      depth = heif_image_handle_has_depth_image(handle);
      heif_image_handle_release(handle);
    }
  }
  heif_context_free(context);
  return depth;
}

}  // namespace

}  // namespace photos

// libavformat's messages are its own library's setting, made as it is loaded for these readers.
extern "C" VELORA_EXPORT const photos::MediaReaders* velora_photos_media_readers() {
  av_log_set_level(AV_LOG_QUIET);
  // Static, so the returned pointer stays good after the call.
  static const photos::MediaReaders readers{&photos::readWithLibavformat, &photos::heifHasDepth};
  return &readers;
}
