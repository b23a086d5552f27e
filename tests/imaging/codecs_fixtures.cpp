/*
 * Makes the inputs of the codec tests: encoded pictures, colour profiles, a hand-built PNG header,
 * and the files and directory that hold them. The two encoders copy raw samples into a libvips
 * image held by an Owned handle, mark its colour meaning, attach metadata, save to memory and copy
 * the result out before freeing it. libvips failures throw with its error text, except a failed
 * save in vipsEncodeTagged, which gives an empty result.
 */
#include "codecs_fixtures.h"

#include <vips/vips.h>

#include <fstream>
#include <initializer_list>
#include <stdexcept>

#include "foundation/Owned.h"
#include "imaging/Codecs.h"

namespace fixtures {

Bytes vipsEncode(const std::string& format, const void* samples, int width, int height, int bands, bool sixteenBit,
                 int orientation) {
  // The cast on the first factor makes the whole product std::size_t; a 301 x 203 RGB picture
  // takes 183309 bytes, or twice that with 16-bit samples.
  const std::size_t size = static_cast<std::size_t>(width) * height * bands * (sixteenBit ? 2 : 1);
  auto owned = foundation::Owned<VipsImage>::adopt(vips_image_new_from_memory_copy(
      samples, size, width, height, bands, sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
  VipsImage* image = owned.get();
  if (!image) throw std::runtime_error(vips_error_buffer());
  // The band count alone picks the colour meaning: three or more is RGB, one or two is grey.
  if (bands >= 3)
    image->Type = sixteenBit ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
  else
    image->Type = sixteenBit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
  if (orientation) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  std::size_t length = 0;
  // Any format but "png" is saved as JPEG.
  int status = format == "png" ? vips_pngsave_buffer(image, &buffer, &length, nullptr)
                               : vips_jpegsave_buffer(image, &buffer, &length, "Q", 95, nullptr);
  if (status != 0) throw std::runtime_error(vips_error_buffer());
  Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  // libvips allocated the buffer with GLib, so it goes back through g_free, after the copy.
  g_free(buffer);
  return bytes;
}

Bytes vipsEncodeTagged(const std::string& format, const void* samples, int width, int height, int bands,
                       const Bytes& icc) {
  const std::size_t size = static_cast<std::size_t>(width) * height * bands;
  auto owned = foundation::Owned<VipsImage>::adopt(
      vips_image_new_from_memory_copy(samples, size, width, height, bands, VIPS_FORMAT_UCHAR));
  VipsImage* image = owned.get();
  if (!image) throw std::runtime_error(vips_error_buffer());
  // Four bands mean CMYK here, not RGB with alpha.
  image->Type = bands == 4 ? VIPS_INTERPRETATION_CMYK : VIPS_INTERPRETATION_sRGB;
  vips_image_set_blob_copy(image, VIPS_META_ICC_NAME, icc.data(), icc.size());
  void* buffer = nullptr;
  std::size_t length = 0;
  // Starting as failed lets an unknown format name leave by the same way as a save that failed.
  int status = -1;
  if (format == "png") status = vips_pngsave_buffer(image, &buffer, &length, nullptr);
  if (format == "jpg") status = vips_jpegsave_buffer(image, &buffer, &length, "Q", 95, nullptr);
  if (format == "heif") status = vips_heifsave_buffer(image, &buffer, &length, "Q", 95, nullptr);
  if (status != 0) {
    // The libvips error buffer accumulates, so this text would otherwise turn up in the message of
    // a later failure.
    vips_error_clear();
    return {};
  }
  Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return bytes;
}

Bytes builtInProfile(const char* name) {
  VipsBlob* blob = nullptr;
  if (vips_profile_load(name, &blob, nullptr) != 0 || !blob) throw std::runtime_error(vips_error_buffer());
  std::size_t length = 0;
  const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &length));
  Bytes bytes(data, data + length);
  // The data belongs to the blob, so it is copied before the reference is dropped.
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit is set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

Bytes pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putBigEndian(png, 13);
  const std::size_t typeAt = png.size();
  png.insert(png.end(), {'I', 'H', 'D', 'R'});
  putBigEndian(png, width);
  putBigEndian(png, height);
  png.insert(png.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter method, no interlace
  // A PNG checksum covers the chunk's type and data but not its length, hence the start at typeAt.
  putBigEndian(png, crc32(png.data() + typeAt, png.size() - typeAt));
  // A few bytes of image data (far too few for the claimed size), then the end chunk.
  auto chunk = [&png](const char* type, std::initializer_list<std::uint8_t> data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data);
    putBigEndian(png, crc32(png.data() + at, png.size() - at));
  };
  chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  chunk("IEND", {});
  return png;
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-codecs-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so the string then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace fixtures
