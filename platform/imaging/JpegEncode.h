#pragma once
// The JPEG encoder (internal): libjpeg-turbo, fed a band of rows at a time, writing to memory
// or to a file as it encodes.
// Its settings are those of libvips' jpegsave at the same quality, which it replaces: baseline,
// no optimised coding, no JFIF segment, chroma subsampled 2 x 2 below quality 90 and not at all
// from 90 up. One encoder per picture, on one thread.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/Result.h"

namespace imaging::detail {

// The libjpeg quality for a quality of 0..1: round(quality * 100) clamped to 1..100; NaN as 0.
int jpegQuality(double quality);

class JpegEncoder {
 public:
  // Writes the file to memory, where finish() gives it; or, given a `descriptor` (the caller's,
  // left open), to that file a buffer at a time as it is encoded, and finish() gives no bytes.
  explicit JpegEncoder(int descriptor = -1);
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // Starts a width x height picture at libjpeg `quality` (1..100), writing `app1` (EXIF and XMP
  // payloads, in order) after the start of the file. False once anything failed (see error()).
  bool start(int width, int height, int quality, std::span<const std::span<const std::uint8_t>> app1);
  // The next `count` rows of opaque RGBA pixels (alpha unused), one after another; read during
  // the call only.
  bool write(const std::uint8_t* pixels, int count);
  // The file (empty when written to a descriptor), once every row is written; the reason
  // libjpeg gave (a failed write among them), or that rows are missing.
  foundation::Result<std::vector<std::uint8_t>> finish();

  const std::string& error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;  // pinned: libjpeg keeps pointers into it
};

}  // namespace imaging::detail
