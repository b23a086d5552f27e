#include "imaging/JpegDecode.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/DecodeSupport.h"
#include "imaging/Exif.h"
#include "imaging/JpegErrors.h"
#include "imaging/Reduce.h"
#include "imaging/Start.h"

namespace imaging::detail {

using foundation::Error;
using foundation::Result;

namespace {

// What one read works with. Everything with a destructor lives here, made by the caller before
// read() sets its jump point, so that a longjmp out of libjpeg crosses no destructor.
struct JpegRead {
  std::span<const std::uint8_t> bytes;
  DecodeOptions options;
  bool headerOnly = false;
  // Filled by read():
  PixelSize stored;  // as the file stores it, before orientation
  int orientation = 1;
  bool leftToVips = false;
  std::string refusal;  // set when the picture is refused before decoding (pixel limit)
  std::string error;    // libjpeg's reason
  std::vector<std::uint8_t> icc;
  std::shared_ptr<PixelBuffer> pixels;
  std::unique_ptr<AreaReducer> reducer;
  // Streaming instead (decodeJpegRows): the rows go to `sink` through `band`.
  JpegRowSink* sink = nullptr;
  int bandRows = 16;
  JpegLayout layout;
  std::vector<std::uint8_t> band;
  std::vector<JSAMPROW> bandRowStarts;
};

int orientationOf(jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) {
      // XMP also travels in APP1 and gives 1 here, so the search goes on to later markers.
      const int orientation = exifOrientation({marker->data, marker->data_length});
      if (orientation != 1) return orientation;
    }
  }
  return 1;
}

// The largest DCT reduction (1/8, 1/4, 1/2) whose output still covers `target`.
unsigned scaleDenominator(PixelSize stored, PixelSize target) {
  // Tries the strongest reduction first, with sizes rounded up. For 4000x3000 stored and 900x675
  // wanted, 1/8 gives 500x375, which is too small; 1/4 gives 1000x750, so 4 is returned.
  for (unsigned denom : {8u, 4u, 2u}) {
    const unsigned w = (static_cast<unsigned>(stored.width) + denom - 1) / denom;
    const unsigned h = (static_cast<unsigned>(stored.height) + denom - 1) / denom;
    if (w >= static_cast<unsigned>(target.width) && h >= static_cast<unsigned>(target.height)) return denom;
  }
  return 1;
}

// The rows, as stored, to r.sink a band at a time, once it takes them. Called from read(), whose
// jump point catches libjpeg's errors; like read(), it holds nothing with a destructor.
void streamRows(jpeg_decompress_struct& info, JpegRead& r, bool cmyk) {
  r.layout.stored = r.stored;
  r.layout.orientation = r.orientation;
  r.layout.cmyk = cmyk;
  r.layout.icc = r.icc;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) r.layout.app1.emplace_back(marker->data, marker->data_length);
  }
  if (!r.sink->begin(r.layout)) return;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  const JDIMENSION bandRows = static_cast<JDIMENSION>(r.bandRows);
  r.band.resize(stride * bandRows);
  r.bandRowStarts.resize(bandRows);
  for (JDIMENSION i = 0; i < bandRows; ++i) r.bandRowStarts[i] = r.band.data() + stride * i;
  JSAMPROW* rows = r.bandRowStarts.data();
  while (info.output_scanline < info.output_height) {
    const JDIMENSION count = std::min(bandRows, info.output_height - info.output_scanline);
    for (JDIMENSION done = 0; done < count;) done += jpeg_read_scanlines(&info, rows + done, count - done);
    r.sink->rows(r.band.data(), static_cast<int>(count));
  }
  jpeg_finish_decompress(&info);
}

// Plain C-style, so that a longjmp crosses no destructor (see JpegRead).
bool read(JpegRead& r) {
  jpeg_decompress_struct info;
  JpegErrorManager manager;
  info.err = useJpegErrors(manager, true);  // data cut short or corrupt is refused, not greyed
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    r.error = manager.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, r.bytes.data(), static_cast<unsigned long>(r.bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  r.stored = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  r.orientation = orientationOf(info);
  if (r.headerOnly) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (cmyk && !r.sink) {
    r.leftToVips = true;
    jpeg_destroy_decompress(&info);
    return true;
  }
  if (auto refusal = overPixelLimit("", info.image_width, info.image_height)) {
    r.refusal = *refusal;
    jpeg_destroy_decompress(&info);
    return false;
  }
  JOCTET* icc = nullptr;
  unsigned int iccLength = 0;
  if (jpeg_read_icc_profile(&info, &icc, &iccLength)) {
    r.icc.assign(icc, icc + iccLength);
    std::free(icc);
  }
  if (r.sink) {
    streamRows(info, r, cmyk);
    jpeg_destroy_decompress(&info);
    return true;
  }

  PixelSize box{r.options.fitWidth, r.options.fitHeight};
  if (swapsSides(r.orientation)) std::swap(box.width, box.height);
  const PixelSize target = fittedSize(r.stored, box);
  info.scale_num = 1;
  info.scale_denom = scaleDenominator(r.stored, target);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  r.pixels = std::make_shared<PixelBuffer>(target.width, target.height);
  r.reducer = std::make_unique<AreaReducer>(
      PixelSize{static_cast<int>(info.output_width), static_cast<int>(info.output_height)}, *r.pixels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = r.reducer->nextRow();
    jpeg_read_scanlines(&info, &row, 1);
    r.reducer->rowWritten();
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<Result<Image>> decodeJpeg(std::span<const std::uint8_t> bytes, const std::string& what,
                                        DecodeOptions options) {
  JpegRead r;
  r.bytes = bytes;
  r.options = options;
  if (!read(r)) {
    if (!r.refusal.empty()) return Result<Image>(Error{what + r.refusal});
    return Result<Image>(Error{what + ": cannot decode: " + r.error});
  }
  if (r.leftToVips) return std::nullopt;
  // The reducer was built on *r.pixels, so it goes before that buffer is changed or replaced
  // below.
  r.reducer.reset();
  // The colour profile and the orientation are applied to the fitted picture: both are exact on
  // its pixels, and it is the smaller one.
  if (!r.icc.empty()) {
    if (auto started = checkStarted(); !started) return Result<Image>(Error{what + ": " + started.error().message});
    convertToSRGB(*r.pixels, r.icc);
  }
  if (r.orientation != 1) *r.pixels = oriented(*r.pixels, r.orientation);
  return Result<Image>(UIImage::withPixels(std::move(r.pixels), validScale(options.scale)));
}

foundation::Status decodeJpegRows(std::span<const std::uint8_t> bytes, const std::string& what, JpegRowSink& sink,
                                  int bandRows) {
  JpegRead r;
  r.bytes = bytes;
  r.sink = &sink;
  r.bandRows = std::max(1, bandRows);
  if (read(r)) return foundation::okStatus();
  if (!r.refusal.empty()) return Error{what + r.refusal};
  return Error{what + ": cannot decode: " + r.error};
}

Result<ImageHeader> readJpegHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  JpegRead r;
  r.bytes = bytes;
  r.headerOnly = true;
  if (!read(r)) return Error{what + ": cannot read the header: " + r.error};
  ImageHeader header;
  header.format = DecodedFormat::jpeg;
  // Gives the size as shown: 4000x3000 stored with a side-swapping orientation is reported as
  // 3000x4000.
  header.width = swapsSides(r.orientation) ? r.stored.height : r.stored.width;
  header.height = swapsSides(r.orientation) ? r.stored.width : r.stored.height;
  return header;
}

}  // namespace imaging::detail
