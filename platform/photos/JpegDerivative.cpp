#include "photos/JpegDerivative.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace photos {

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

// Truncated data is an error for us: libjpeg only warns about it and fills the rest with grey.
void onWarning(j_common_ptr info, int level) {
  if (level < 0) onError(info);
}

// What a decode works with. Everything with a destructor lives here, made by the caller before
// decode() sets its jump point, so that a longjmp out of libjpeg crosses no destructor.
struct Reduction {
  imaging::PixelBuffer* target = nullptr;  // the requested size; the caller's
  int sourceWidth = 0;                     // the picture as libjpeg delivers it (DCT-scaled)
  int sourceHeight = 0;
  bool tooSmall = false;  // the picture is smaller than the target
  int ringRows = 0;
  std::vector<std::uint8_t> ring;           // the last ringRows source rows, row v at v % ringRows
  std::vector<int> firstColumn, endColumn;  // each target column's source span
  std::vector<std::uint32_t> sums;          // one target row's channel sums
};

// Area average: target row y is the rounded mean, pixel by pixel, of the source area it covers
// (rows y0..y1-1, each target column's span), read from the ring.
void reduceRow(Reduction& r, int y0, int y1, std::uint8_t* out) {
  const std::size_t columns = r.firstColumn.size();
  std::fill(r.sums.begin(), r.sums.end(), 0);
  for (int v = y0; v < y1; ++v) {
    const std::uint8_t* row = r.ring.data() + static_cast<std::size_t>(v % r.ringRows) * r.sourceWidth * 4;
    std::uint32_t* sum = r.sums.data();
    for (std::size_t x = 0; x < columns; ++x, sum += 3) {
      std::uint32_t red = 0, green = 0, blue = 0;
      for (const std::uint8_t *pixel = row + r.firstColumn[x] * 4, *end = row + r.endColumn[x] * 4; pixel < end;
           pixel += 4) {
        red += pixel[0];
        green += pixel[1];
        blue += pixel[2];
      }
      sum[0] += red;
      sum[1] += green;
      sum[2] += blue;
    }
  }
  const std::uint32_t rows = static_cast<std::uint32_t>(y1 - y0);
  for (std::size_t x = 0; x < columns; ++x, out += 4) {
    const double n = static_cast<double>(rows * static_cast<std::uint32_t>(r.endColumn[x] - r.firstColumn[x]));
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(static_cast<double>(r.sums[x * 3 + c]) / n + 0.5);
    out[3] = 255;
  }
}

// Sizes the ring and the column spans for a source of the reduction's size onto its target.
void prepare(Reduction& r) {
  const int width = r.target->width, height = r.target->height;
  const double sx = static_cast<double>(r.sourceWidth) / width;
  const double sy = static_cast<double>(r.sourceHeight) / height;
  r.firstColumn.resize(static_cast<std::size_t>(width));
  r.endColumn.resize(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    const int x0 = static_cast<int>(x * sx);
    r.firstColumn[x] = x0;
    r.endColumn[x] = std::max(x0 + 1, std::min(r.sourceWidth, static_cast<int>((x + 1) * sx + 0.5)));
  }
  r.sums.resize(static_cast<std::size_t>(width) * 3);
  // A target row covers at most sy + 1.5 source rows, and rows before its first are done with.
  r.ringRows = static_cast<int>(sy) + 3;
  r.ring.resize(static_cast<std::size_t>(r.ringRows) * r.sourceWidth * 4);
}

// Plain C-style so that longjmp crosses no destructors (see Reduction).
bool decode(const std::vector<std::uint8_t>& bytes, Reduction& r, std::string& error) {
  jpeg_decompress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = onError;
  manager.base.emit_message = onWarning;
  manager.message[0] = 0;
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    error = manager.message;
    return false;
  }
  const int width = r.target->width, height = r.target->height;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  // The largest DCT reduction that still covers the target.
  for (unsigned denom : {8u, 4u, 2u, 1u}) {
    unsigned w = (info.image_width + denom - 1) / denom;
    unsigned h = (info.image_height + denom - 1) / denom;
    if (w >= static_cast<unsigned>(width) && h >= static_cast<unsigned>(height)) {
      info.scale_num = 1;
      info.scale_denom = denom;
      break;
    }
  }
  jpeg_start_decompress(&info);
  r.sourceWidth = static_cast<int>(info.output_width);
  r.sourceHeight = static_cast<int>(info.output_height);
  if (r.sourceWidth < width || r.sourceHeight < height) {
    r.tooSmall = true;
    jpeg_destroy_decompress(&info);
    return true;
  }
  if (r.sourceWidth == width && r.sourceHeight == height) {
    // Already the size asked for: straight into the target.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = r.target->row(static_cast<int>(info.output_scanline));
      jpeg_read_scanlines(&info, &row, 1);
    }
  } else {
    prepare(r);
    const double sy = static_cast<double>(r.sourceHeight) / height;
    auto readUpTo = [&](int rows) {
      while (static_cast<int>(info.output_scanline) < rows) {
        JSAMPROW row = r.ring.data() + static_cast<std::size_t>(info.output_scanline % r.ringRows) * r.sourceWidth * 4;
        jpeg_read_scanlines(&info, &row, 1);
      }
    };
    for (int y = 0; y < height; ++y) {
      const int y0 = static_cast<int>(y * sy);
      const int y1 = std::max(y0 + 1, std::min(r.sourceHeight, static_cast<int>((y + 1) * sy + 0.5)));
      readUpTo(y1);
      reduceRow(r, y0, y1, r.target->row(y));
    }
    // The rest is read too, so that a picture cut short is still an error.
    readUpTo(r.sourceHeight);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

foundation::Result<imaging::Image> decodeJpegDerivative(const std::string& file, int width, int height) {
  std::vector<std::uint8_t> bytes;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  } else {
    return foundation::Error{"cannot open " + file + ": " + std::strerror(errno)};
  }
  if (width < 1 || height < 1) return foundation::Error{"no target size"};
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  Reduction reduction;
  reduction.target = pixels.get();
  std::string error;
  if (!decode(bytes, reduction, error)) return foundation::Error{"cannot decode " + file + ": " + error};
  if (reduction.tooSmall) return foundation::Error{"derivative smaller than the request: " + file};
  return imaging::UIImage::withPixels(std::move(pixels));
}

}  // namespace photos
