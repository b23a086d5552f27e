/*
 * Turns rows of 8-bit RGB or RGBA samples into a PNG held in memory. encodePngSamples owns the
 * libpng structs and the Output; write drives libpng, whose callbacks append the encoded bytes to
 * that Output. A libpng error leaves its text in the Output, jumps back into write and comes out
 * as an Error.
 */
#include "imaging/PngEncode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace imaging::detail {

namespace {

struct Output {
  std::vector<std::uint8_t> bytes;
  char failure[256] = "libpng gave no reason";
};

// libpng requires that an error handler never return: the jump lands at the setjmp in write, which
// then returns false. The text is copied first, cut to 255 characters.
void onWriteError(png_structp png, png_const_charp message) {
  auto* output = static_cast<Output*>(png_get_error_ptr(png));
  std::snprintf(output->failure, sizeof output->failure, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

void onWriteWarning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<Output*>(png_get_io_ptr(png));
  output->bytes.insert(output->bytes.end(), data, data + length);
}

// Memory needs no flushing, but with a null callback libpng would fall back to its stdio flush,
// which takes the Output for a FILE.
void flush(png_structp) {}

// Everything libpng may jump out of lives here, holding no object with a destructor.
bool write(png_structp png, png_infop info, const std::uint8_t* samples, int width, int height, int bands,
           int compression) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               bands == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, compression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // Widened before multiplying: with 40000 RGBA pixels a row, row 20000 starts at byte
  // 3,200,000,000, past a 32-bit int.
  const std::size_t stride = static_cast<std::size_t>(width) * bands;
  for (int y = 0; y < height; ++y) png_write_row(png, samples + stride * static_cast<std::size_t>(y));
  png_write_end(png, info);
  return true;
}

}  // namespace

foundation::Result<std::vector<std::uint8_t>> encodePngSamples(const std::uint8_t* samples, int width, int height,
                                                               int bands, int compression) {
  Output output;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onWriteError, onWriteWarning);
  if (!png) return foundation::Error{"cannot encode PNG: libpng cannot start"};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return foundation::Error{"cannot encode PNG: libpng cannot start"};
  }
  png_set_write_fn(png, &output, append, flush);
  const bool written = write(png, info, samples, width, height, bands, compression);
  png_destroy_write_struct(&png, &info);
  if (!written) return foundation::Error{std::string("cannot encode PNG: ") + output.failure};
  return std::move(output.bytes);
}

}  // namespace imaging::detail
