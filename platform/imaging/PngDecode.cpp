// The direct PNG path: libpng straight into the image's pixels, for the PNGs that need nothing
// but a change of layout (the bundle's looks, logos and stickers are all such). It skips the
// libvips pipeline, its first-use cost in a fresh process and its intermediate buffer, and
// gives the same pixels libvips would: gAMA and cHRM are ignored as libvips ignores them, and a
// PNG with an ICC profile, an EXIF block (orientation) or 16-bit samples is left to libvips.
#include "imaging/PngDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/DecodeSupport.h"
#include "imaging/Reduce.h"

namespace imaging::detail {

using foundation::Error;
using foundation::Result;

namespace {

// Where libpng reads from: a file, or bytes in memory.
struct Input {
  std::FILE* file = nullptr;
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
};

// What the error handler leaves for the caller; libpng then jumps back to the setjmp below.
struct Failure {
  char message[256] = "libpng gave no reason";
};

void onError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep target, png_size_t length) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (input->file) {
    if (std::fread(target, 1, length, input->file) != length) png_error(png, "the file ends before the image does");
    return;
  }
  if (input->size - input->offset < length) png_error(png, "the data ends before the image does");
  std::memcpy(target, input->bytes + input->offset, length);
  input->offset += length;
}

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool plain = false;     // decodable here
  bool hasAlpha = false;  // after the transforms
  bool interlaced = false;
};

// Everything that libpng may jump out of lives in these two functions, which hold no object with
// a destructor: a longjmp past one would skip it.
bool readHeader(png_structp png, png_infop info, Header& header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &header.width, &header.height, &depth, &colour, &interlace, nullptr, nullptr);
  header.plain = depth <= 8 && !png_get_valid(png, info, PNG_INFO_iCCP) && !png_get_valid(png, info, PNG_INFO_eXIf);
  if (!header.plain) return true;
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  header.hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!header.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  header.interlaced = interlace != PNG_INTERLACE_NONE;
  if (header.interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header.width) * 4) header.plain = false;
  return true;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// A non-interlaced picture a row at a time into the reducer, premultiplied as it comes.
bool readRowsInto(png_structp png, png_infop info, AreaReducer& reducer, PixelSize size, bool hasAlpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* row = reducer.nextRow();
    png_read_row(png, row, nullptr);
    if (hasAlpha) premultiplyPixels(row, static_cast<std::size_t>(size.width));
    reducer.rowWritten();
  }
  png_read_end(png, info);
  return true;
}

struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

std::optional<Result<Image>> decode(Input& input, const std::string& what, DecodeOptions options) {
  Failure failure;
  ReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  if (!structs.png) return std::nullopt;
  structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return std::nullopt;
  png_set_read_fn(structs.png, &input, readInput);

  Header header;
  if (!readHeader(structs.png, structs.info, header))
    return Result<Image>(Error{what + ": cannot decode: " + failure.message});
  if (!header.plain) return std::nullopt;
  if (auto refusal = overPixelLimit(what, header.width, header.height)) return Result<Image>(Error{*refusal});

  const PixelSize stored{static_cast<int>(header.width), static_cast<int>(header.height)};
  const PixelSize target = fittedSize(stored, {options.fitWidth, options.fitHeight});
  auto pixels = std::make_shared<PixelBuffer>(target.width, target.height);
  if (target != stored && !header.interlaced) {
    AreaReducer reducer(stored, *pixels);
    if (!readRowsInto(structs.png, structs.info, reducer, stored, header.hasAlpha))
      return Result<Image>(Error{what + ": cannot decode: " + failure.message});
    return Result<Image>(UIImage::withPixels(std::move(pixels), validScale(options.scale)));
  }
  // Whole pictures, and interlaced ones (whose passes need every row at once), are read whole.
  auto whole = target == stored ? pixels : std::make_shared<PixelBuffer>(stored.width, stored.height);
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = whole->row(static_cast<int>(y));
  if (!readRows(structs.png, structs.info, rows.data()))
    return Result<Image>(Error{what + ": cannot decode: " + failure.message});
  if (header.hasAlpha) premultiplyPixels(whole->bytes.data(), whole->bytes.size() / 4);
  if (whole != pixels) {
    AreaReducer reducer(stored, *pixels);
    for (int y = 0; y < stored.height; ++y) {
      std::memcpy(reducer.nextRow(), whole->row(y), static_cast<std::size_t>(stored.width) * 4);
      reducer.rowWritten();
    }
  }
  return Result<Image>(UIImage::withPixels(std::move(pixels), validScale(options.scale)));
}

bool hasPngSignature(const std::uint8_t* bytes, std::size_t size) { return size >= 8 && png_sig_cmp(bytes, 0, 8) == 0; }

// The stored size and whether an EXIF block (which may turn the picture) is there.
bool readSize(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height, bool& exif) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  exif = png_get_valid(png, info, PNG_INFO_eXIf) != 0;
  return true;
}

std::optional<Result<ImageHeader>> readHeader(Input& input, const std::string& what) {
  Failure failure;
  ReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  if (!structs.png) return std::nullopt;
  structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return std::nullopt;
  png_set_read_fn(structs.png, &input, readInput);
  png_uint_32 width = 0, height = 0;
  bool exif = false;
  if (!readSize(structs.png, structs.info, width, height, exif))
    return Result<ImageHeader>(Error{what + ": cannot read the header: " + failure.message});
  if (exif) return std::nullopt;
  return Result<ImageHeader>(ImageHeader{DecodedFormat::png, static_cast<int>(width), static_cast<int>(height)});
}

}  // namespace

std::optional<Result<ImageHeader>> readPngHeaderFile(const std::filesystem::path& file, const std::string& what) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return std::nullopt;
  Input input;
  input.file = opened.get();
  return readHeader(input, what);
}

std::optional<Result<ImageHeader>> readPngHeaderData(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (!hasPngSignature(bytes.data(), bytes.size())) return std::nullopt;
  Input input;
  input.bytes = bytes.data();
  input.size = bytes.size();
  return readHeader(input, what);
}

std::optional<Result<Image>> decodePlainPngFile(const std::filesystem::path& file, const std::string& what,
                                                DecodeOptions options) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return std::nullopt;
  std::uint8_t signature[8];
  if (std::fread(signature, 1, sizeof signature, opened.get()) != sizeof signature ||
      !hasPngSignature(signature, sizeof signature) || std::fseek(opened.get(), 0, SEEK_SET) != 0) {
    return std::nullopt;
  }
  Input input;
  input.file = opened.get();
  return decode(input, what, options);
}

std::optional<Result<Image>> decodePlainPngData(std::span<const std::uint8_t> bytes, const std::string& what,
                                                DecodeOptions options) {
  if (!hasPngSignature(bytes.data(), bytes.size())) return std::nullopt;
  Input input;
  input.bytes = bytes.data();
  input.size = bytes.size();
  return decode(input, what, options);
}

}  // namespace imaging::detail
