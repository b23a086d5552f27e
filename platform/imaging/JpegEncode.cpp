#include "imaging/JpegEncode.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

#include "imaging/JpegErrors.h"

namespace imaging::detail {

namespace {

constexpr int kMaxRows = 16;

}  // namespace

int jpegQuality(double quality) {
  const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
  return std::clamp(static_cast<int>(std::lround(clamped * 100)), 1, 100);
}

struct JpegEncoder::State {
  jpeg_compress_struct info{};
  JpegErrorManager manager{};
  unsigned char* buffer = nullptr;  // libjpeg's, malloc'd; freed here
  unsigned long size = 0;
  bool created = false;
  bool started = false;
  std::string error;
};

JpegEncoder::JpegEncoder() : state_(std::make_unique<State>()) {}

JpegEncoder::~JpegEncoder() {
  if (state_->created) jpeg_destroy_compress(&state_->info);
  std::free(state_->buffer);
}

const std::string& JpegEncoder::error() const { return state_->error; }

// The three steps below are C-style: each sets its own jump point for libjpeg's errors and
// holds nothing with a destructor across a libjpeg call.
bool JpegEncoder::start(int width, int height, int quality, std::span<const std::span<const std::uint8_t>> app1) {
  State& s = *state_;
  if (!s.error.empty() || s.started) return false;
  s.info.err = useJpegErrors(s.manager, false);
  if (setjmp(s.manager.jump)) {
    s.error = s.manager.message;
    return false;
  }
  jpeg_create_compress(&s.info);
  s.created = true;
  jpeg_mem_dest(&s.info, &s.buffer, &s.size);
  s.info.image_width = static_cast<JDIMENSION>(width);
  s.info.image_height = static_cast<JDIMENSION>(height);
  s.info.input_components = 4;
  s.info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&s.info);
  jpeg_set_quality(&s.info, quality, TRUE);
  if (quality >= 90) {
    for (int c = 0; c < s.info.num_components; ++c) {
      s.info.comp_info[c].h_samp_factor = 1;
      s.info.comp_info[c].v_samp_factor = 1;
    }
  }
  // No JFIF segment, as libvips writes none: an EXIF segment must come first, and a picture
  // without one needs neither.
  s.info.write_JFIF_header = FALSE;
  jpeg_start_compress(&s.info, TRUE);
  for (const auto& segment : app1) {
    if (segment.size() > 65533) continue;  // cannot be one segment; never read as one
    jpeg_write_marker(&s.info, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
  }
  s.started = true;
  return true;
}

bool JpegEncoder::write(const std::uint8_t* pixels, int count) {
  State& s = *state_;
  if (!s.started || !s.error.empty()) return false;
  if (setjmp(s.manager.jump)) {
    s.error = s.manager.message;
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(s.info.image_width) * 4;
  JSAMPROW rows[kMaxRows];
  for (int done = 0; done < count;) {
    const int part = count - done < kMaxRows ? count - done : kMaxRows;
    for (int i = 0; i < part; ++i) rows[i] = const_cast<JSAMPROW>(pixels + stride * static_cast<std::size_t>(done + i));
    done += static_cast<int>(jpeg_write_scanlines(&s.info, rows, static_cast<JDIMENSION>(part)));
  }
  return true;
}

foundation::Result<std::vector<std::uint8_t>> JpegEncoder::finish() {
  State& s = *state_;
  if (s.error.empty() && s.started && s.info.next_scanline < s.info.image_height) {
    s.error = "the picture ended before its last row";
  }
  if (s.error.empty() && !s.started) s.error = "nothing was encoded";
  if (s.error.empty()) {
    if (setjmp(s.manager.jump)) {
      s.error = s.manager.message;
    } else {
      jpeg_finish_compress(&s.info);
    }
  }
  if (!s.error.empty()) return foundation::Error{"cannot encode JPEG: " + s.error};
  return std::vector<std::uint8_t>(s.buffer, s.buffer + s.size);
}

}  // namespace imaging::detail
