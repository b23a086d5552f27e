#include "photos/JpegDerivative.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>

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

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Plain C-style so that longjmp crosses no destructors: every allocation lives in `out`,
// made before setjmp, or in libjpeg's own pools.
bool decode(const std::vector<std::uint8_t>& bytes, int width, int height, Decoded& out, std::string& error) {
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
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgba.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Area average of the source onto width x height (both no larger than the source): each target
// pixel is the rounded mean of the source pixels its area covers. Column spans are worked out
// once; sums are integers (at most 255 * the pixels of one area).
void reduce(const Decoded& source, imaging::PixelBuffer& target) {
  const double sx = static_cast<double>(source.width) / target.width;
  const double sy = static_cast<double>(source.height) / target.height;
  const std::size_t columns = static_cast<std::size_t>(target.width);
  std::vector<int> firstColumn(columns), endColumn(columns);
  for (int x = 0; x < target.width; ++x) {
    const int x0 = static_cast<int>(x * sx);
    firstColumn[x] = x0;
    endColumn[x] = std::max(x0 + 1, std::min(source.width, static_cast<int>((x + 1) * sx + 0.5)));
  }
  std::vector<std::uint32_t> sums(columns * 3);
  for (int y = 0; y < target.height; ++y) {
    const int y0 = static_cast<int>(y * sy);
    const int y1 = std::max(y0 + 1, std::min(source.height, static_cast<int>((y + 1) * sy + 0.5)));
    std::fill(sums.begin(), sums.end(), 0);
    for (int v = y0; v < y1; ++v) {
      const std::uint8_t* row = source.rgba.data() + static_cast<std::size_t>(v) * source.width * 4;
      std::uint32_t* sum = sums.data();
      for (std::size_t x = 0; x < columns; ++x, sum += 3) {
        std::uint32_t r = 0, g = 0, b = 0;
        for (const std::uint8_t *pixel = row + firstColumn[x] * 4, *end = row + endColumn[x] * 4; pixel < end; pixel += 4) {
          r += pixel[0];
          g += pixel[1];
          b += pixel[2];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
      }
    }
    std::uint8_t* out = target.row(y);
    const std::uint32_t rows = static_cast<std::uint32_t>(y1 - y0);
    for (std::size_t x = 0; x < columns; ++x, out += 4) {
      const double n = static_cast<double>(rows * static_cast<std::uint32_t>(endColumn[x] - firstColumn[x]));
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(static_cast<double>(sums[x * 3 + c]) / n + 0.5);
      out[3] = 255;
    }
  }
}

}  // namespace

foundation::Result<imaging::Image> decodeJpegDerivative(const std::string& file, int width, int height) {
  std::vector<std::uint8_t> bytes;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  } else {
    return foundation::Error{"cannot open " + file + ": " + std::strerror(errno)};
  }
  if (width < 1 || height < 1) return foundation::Error{"no target size"};
  Decoded decoded;
  std::string error;
  if (!decode(bytes, width, height, decoded, error)) return foundation::Error{"cannot decode " + file + ": " + error};
  if (decoded.width < width || decoded.height < height) return foundation::Error{"derivative smaller than the request: " + file};

  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  if (decoded.width == width && decoded.height == height) pixels->bytes = std::move(decoded.rgba);
  else reduce(decoded, *pixels);
  return imaging::UIImage::withPixels(std::move(pixels));
}

}  // namespace photos
