// PNG layouts as other programs write them: each comes out as premultiplied RGBA8 with the
// colours it stores, whether it is read straight through libpng or handed to libvips (an EXIF
// block, 16-bit samples).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/Codecs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct PngLayout {
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;  // tRNS for palette images
  Bytes exif;                          // eXIf chunk, TIFF-structured
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// `rows` hold the samples exactly as the layout stores them (packed for depths under 8).
Bytes writePng(int width, int height, const PngLayout& layout, const std::vector<Bytes>& rows) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  if (!layout.paletteAlpha.empty())
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
  if (!layout.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(layout.exif.size()), const_cast<png_bytep>(layout.exif.data()));
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (const Bytes& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A big-endian EXIF block holding only the orientation tag.
Bytes exifWithOrientation(std::uint16_t orientation) {
  return {'M',
          'M',
          0,
          42,
          0,
          0,
          0,
          8,  // header, IFD at 8
          0,
          1,  // one entry
          0x01,
          0x12,
          0,
          3,
          0,
          0,
          0,
          1,
          static_cast<std::uint8_t>(orientation >> 8),
          static_cast<std::uint8_t>(orientation),
          0,
          0,  // Orientation, SHORT
          0,
          0,
          0,
          0};  // no next IFD
}

struct Case {
  const char* name;
  int width, height;
  PngLayout layout;
  std::vector<Bytes> rows;
  Bytes expected;  // premultiplied RGBA, rows top first
};

TEST(PngLayouts, EachComesOutAsThePremultipliedColoursItStores) {
  const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
  std::vector<Bytes> gradientRows;
  Bytes gradient;
  for (int y = 0; y < 7; ++y) {
    Bytes row;
    for (int x = 0; x < 9; ++x) {
      const std::uint8_t r = static_cast<std::uint8_t>(x * 28), g = static_cast<std::uint8_t>(y * 40), b = 77;
      row.insert(row.end(), {r, g, b});
      gradient.insert(gradient.end(), {r, g, b, 255});
    }
    gradientRows.push_back(row);
  }
  const Case cases[] = {
      {"palette with transparency",
       4,
       1,
       {PNG_COLOR_TYPE_PALETTE, 8, false, palette, {255, 0, 128}, {}},
       {{0, 1, 2, 3}},
       {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 128, 128, 200, 100, 50, 255}},
      {"two-bit palette",
       4,
       1,
       {PNG_COLOR_TYPE_PALETTE, 2, false, palette, {}, {}},
       {{0b00011011}},
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 100, 50, 255}},
      {"one-bit grey",
       8,
       1,
       {PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}},
       {{0b10100000}},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
        0,   0,   0,   255, 0, 0, 0, 255, 0,   0,   0,   255, 0, 0, 0, 255}},
      {"grey with alpha",
       2,
       1,
       {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {}},
       {{200, 128, 90, 255}},
       {100, 100, 100, 128, 90, 90, 90, 255}},
      {"interlaced", 9, 7, {PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}}, gradientRows, gradient},
      {"sixteen-bit",
       1,
       1,
       {PNG_COLOR_TYPE_RGB, 16, false, {}, {}, {}},
       {{0xff, 0xff, 0x80, 0x80, 0, 0}},
       {255, 128, 0, 255}},
      // An EXIF orientation only libvips applies: 6 shows the 2 x 1 picture turned a quarter
      // clockwise, left pixel on top.
      {"EXIF orientation",
       2,
       1,
       {PNG_COLOR_TYPE_RGB, 8, false, {}, {}, exifWithOrientation(6)},
       {{255, 0, 0, 0, 0, 255}},
       {255, 0, 0, 255, 0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    const Bytes png = writePng(c.width, c.height, c.layout, c.rows);
    ASSERT_FALSE(png.empty()) << c.name;
    auto decoded = imaging::decodeImageData(png);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    EXPECT_EQ((*decoded)->pixels()->bytes, c.expected) << c.name;
  }
}

TEST(PngLayouts, ABrokenChunkIsRefusedNotShownHalfDecoded) {
  std::vector<Bytes> rows(16, Bytes(16 * 3, 90));
  Bytes png = writePng(16, 16, {}, rows);
  ASSERT_FALSE(png.empty());
  // Flip a byte inside the image data: its chunk's checksum no longer matches.
  const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, png.end());
  idat[6] ^= 0x55;
  auto decoded = imaging::decodeImageData(png);
  ASSERT_FALSE(decoded.ok());
  EXPECT_NE(decoded.error().message.find("image data"), std::string::npos) << decoded.error().message;
}

}  // namespace
