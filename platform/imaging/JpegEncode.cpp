/*
 * Encodes a picture to JPEG in bands of rows, into a malloc'd buffer or through a 64 KiB chunk to
 * a descriptor. start() sets libjpeg up and writes the APP1 segments, write() feeds rows and
 * finish() completes the file, in that order. The three share one State, and once its error is set
 * each of them fails. A libjpeg error jumps back into the step that is running.
 */
#include "imaging/JpegEncode.h"

#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "imaging/JpegErrors.h"

namespace imaging::detail {

namespace {

constexpr int kMaxRows = 16;
constexpr std::size_t kFileBuffer = std::size_t{1} << 16;

}  // namespace

int jpegQuality(double quality) {
  // NaN is caught first because std::clamp would pass it on to lround, whose result is then
  // unspecified.
  const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
  // The lower bound matters for tiny qualities: 0.004 rounds to 0 and becomes 1, while 0.856 gives
  // 86.
  return std::clamp(static_cast<int>(std::lround(clamped * 100)), 1, 100);
}

struct JpegEncoder::State {
  jpeg_compress_struct info{};
  JpegErrorManager manager{};
  unsigned char* buffer = nullptr;  // libjpeg's, malloc'd; freed here
  unsigned long size = 0;
  // Writing to a descriptor: the destination, its buffer and the descriptor.
  int descriptor = -1;
  jpeg_destination_mgr destination{};
  std::vector<std::uint8_t> chunk;
  bool created = false;
  bool started = false;
  std::string error;

  // Writes the first `count` bytes of the buffer; on failure, a libjpeg write error (a jump).
  static void writeChunk(j_compress_ptr info, std::size_t count) {
    auto& s = *static_cast<State*>(info->client_data);
    const std::uint8_t* at = s.chunk.data();
    while (count > 0) {
      // A write may take only part of the bytes, so the loop moves on by what was taken; a signal
      // before any byte just repeats it.
      const ssize_t written = ::write(s.descriptor, at, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) ERREXIT(info, JERR_FILE_WRITE);
      at += written;
      count -= static_cast<std::size_t>(written);
    }
  }
  static void startFile(j_compress_ptr info) {
    auto& s = *static_cast<State*>(info->client_data);
    s.destination.next_output_byte = s.chunk.data();
    s.destination.free_in_buffer = s.chunk.size();
  }
  // libjpeg calls this with the whole buffer full.
  static boolean bufferFull(j_compress_ptr info) {
    auto& s = *static_cast<State*>(info->client_data);
    // Writes the full chunk without looking at free_in_buffer, which libjpeg does not keep current
    // when it makes this call.
    writeChunk(info, s.chunk.size());
    startFile(info);
    return TRUE;
  }
  static void endFile(j_compress_ptr info) {
    auto& s = *static_cast<State*>(info->client_data);
    // Only the used part goes out: with 60000 of 65536 bytes free, 5536 are written.
    writeChunk(info, s.chunk.size() - s.destination.free_in_buffer);
  }
};

JpegEncoder::JpegEncoder(int descriptor) : state_(std::make_unique<State>()) {
  state_->descriptor = descriptor;
  if (descriptor >= 0) state_->chunk.resize(kFileBuffer);
}

JpegEncoder::~JpegEncoder() {
  // The libjpeg struct is only destroyed if start() got as far as creating it.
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
  if (s.descriptor >= 0) {
    // Must be set before jpeg_start_compress, which calls startFile, and that finds the State
    // through client_data.
    s.info.client_data = &s;
    s.destination.init_destination = &State::startFile;
    s.destination.empty_output_buffer = &State::bufferFull;
    s.destination.term_destination = &State::endFile;
    s.info.dest = &s.destination;
  } else {
    jpeg_mem_dest(&s.info, &s.buffer, &s.size);
  }
  s.info.image_width = static_cast<JDIMENSION>(width);
  s.info.image_height = static_cast<JDIMENSION>(height);
  s.info.input_components = 4;
  s.info.in_color_space = JCS_EXT_RGBX;
  // Needs in_color_space already set, since the defaults are chosen from it.
  jpeg_set_defaults(&s.info);
  jpeg_set_quality(&s.info, quality, TRUE);
  // The defaults sample luma 2 x 2 against chroma 1 x 1; equal factors of 1 keep chroma at full
  // resolution.
  if (quality >= 90) {
    for (int c = 0; c < s.info.num_components; ++c) {
      s.info.comp_info[c].h_samp_factor = 1;
      s.info.comp_info[c].v_samp_factor = 1;
    }
  }
  // No JFIF segment, as libvips writes none: an EXIF segment must come first, and a picture
  // without one needs neither.
  s.info.write_JFIF_header = FALSE;
  // Markers go between this call and the first row, the only place libjpeg accepts them.
  jpeg_start_compress(&s.info, TRUE);
  for (const auto& segment : app1) {
    // A segment's 16-bit length counts its own two bytes, leaving 65535 - 2 = 65533 for the
    // payload.
    if (segment.size() > 65533) continue;  // cannot be one segment; never read as one
    jpeg_write_marker(&s.info, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
  }
  s.started = true;
  return true;
}

bool JpegEncoder::write(const std::uint8_t* pixels, int count) {
  State& s = *state_;
  if (!s.started || !s.error.empty()) return false;
  // Set again here because start() has returned, and jumping into its finished frame would be
  // undefined.
  if (setjmp(s.manager.jump)) {
    s.error = s.manager.message;
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(s.info.image_width) * 4;
  JSAMPROW rows[kMaxRows];
  for (int done = 0; done < count;) {
    // Row pointers go in groups of at most kMaxRows: a band of 40 rows is offered as 16, 16 and 8.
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
      // Flushes the last bytes through endFile, so a failed write can still surface here.
      jpeg_finish_compress(&s.info);
    }
  }
  if (!s.error.empty()) return foundation::Error{"cannot encode JPEG: " + s.error};
  if (s.descriptor >= 0) return std::vector<std::uint8_t>();
  // A copy; the State keeps libjpeg's buffer until the destructor frees it.
  return std::vector<std::uint8_t>(s.buffer, s.buffer + s.size);
}

}  // namespace imaging::detail
