#include "imaging/JpegDecode.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/Reduce.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging::detail {

using foundation::Error;
using foundation::Result;

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// libjpeg only warns about data cut short or corrupt and fills the rest with grey: an error here.
void onWarning(j_common_ptr info, int level) {
  if (level < 0) onError(info);
}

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
  JpegLayout layout;
  std::vector<std::uint8_t> band;
};

constexpr int kBandRows = 16;

int orientationOf(jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) {
      const int orientation = exifOrientation({marker->data, marker->data_length});
      if (orientation != 1) return orientation;
    }
  }
  return 1;
}

// The largest DCT reduction (1/8, 1/4, 1/2) whose output still covers `target`.
unsigned scaleDenominator(PixelSize stored, PixelSize target) {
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
  r.band.resize(stride * kBandRows);
  JSAMPROW rows[kBandRows];
  for (int i = 0; i < kBandRows; ++i) rows[i] = r.band.data() + stride * i;
  while (info.output_scanline < info.output_height) {
    const int count = static_cast<int>(std::min<JDIMENSION>(kBandRows, info.output_height - info.output_scanline));
    for (int done = 0; done < count;) done += static_cast<int>(jpeg_read_scanlines(&info, rows + done, count - done));
    r.sink->rows(r.band.data(), count);
  }
  jpeg_finish_decompress(&info);
}

// Plain C-style, so that a longjmp crosses no destructor (see JpegRead).
bool read(JpegRead& r) {
  jpeg_decompress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = onError;
  manager.base.emit_message = onWarning;
  manager.message[0] = 0;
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

std::uint32_t readUnsigned(const std::uint8_t* p, int bytes, bool littleEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = p[littleEndian ? bytes - 1 - i : i];
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> app1) {
  constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
  if (app1.size() < kExifHeader + 8 || std::memcmp(app1.data(), "Exif\0\0", kExifHeader) != 0) return 1;
  const std::span<const std::uint8_t> tiff = app1.subspan(kExifHeader);
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  if (readUnsigned(&tiff[2], 2, little) != 42) return 1;
  const std::uint32_t ifd = readUnsigned(&tiff[4], 4, little);
  if (ifd > tiff.size() - 2) return 1;
  const std::uint32_t entries = readUnsigned(&tiff[ifd], 2, little);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = ifd + 2 + static_cast<std::size_t>(i) * 12;
    if (at + 12 > tiff.size()) break;
    constexpr std::uint32_t kOrientationTag = 0x0112, kShort = 3;
    if (readUnsigned(&tiff[at], 2, little) != kOrientationTag) continue;
    if (readUnsigned(&tiff[at + 2], 2, little) != kShort) return 1;
    const std::uint32_t value = readUnsigned(&tiff[at + 8], 2, little);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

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

foundation::Status decodeJpegRows(std::span<const std::uint8_t> bytes, const std::string& what, JpegRowSink& sink) {
  JpegRead r;
  r.bytes = bytes;
  r.sink = &sink;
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
  header.width = swapsSides(r.orientation) ? r.stored.height : r.stored.width;
  header.height = swapsSides(r.orientation) ? r.stored.width : r.stored.height;
  return header;
}

}  // namespace imaging::detail
