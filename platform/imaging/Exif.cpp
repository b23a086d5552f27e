/*
 * Reads the orientation out of an EXIF payload, and patches the orientation and pixel dimensions
 * in a copy of one without changing its length. tiffOf checks the header and gives a view into the
 * caller's bytes, forEachEntry walks one directory of that view, and the two public functions do
 * their work in the visitors they pass. Offsets count from the TIFF header, six bytes into the
 * payload.
 */
#include "imaging/Exif.h"

#include <cstring>

namespace imaging::detail {

namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif\0\0", then a TIFF file
constexpr std::uint32_t kShort = 3, kLong = 4, kIfd = 13;
constexpr std::uint32_t kOrientationTag = 0x0112, kExifIfdTag = 0x8769, kPixelXTag = 0xA002, kPixelYTag = 0xA003;

// Takes the most significant byte first: the little-endian bytes 12 01 are read as p[1], then
// p[0], giving 0x0112. `bytes` is at most 4, the width of the result.
std::uint32_t readUnsigned(const std::uint8_t* p, int bytes, bool little) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[little ? bytes - 1 - i : i];
  return value;
}

void writeUnsigned(std::uint8_t* p, int bytes, bool little, std::uint32_t value) {
  for (int i = 0; i < bytes; ++i) p[little ? i : bytes - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The TIFF file inside an EXIF payload, with its byte order; empty when the payload is none.
struct Tiff {
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  bool little = false;
};

Tiff tiffOf(std::uint8_t* app1, std::size_t size) {
  // The 8 bytes past the EXIF header are the byte order, the 42 and the first directory's offset,
  // so callers may read that offset at bytes + 4 without a check of their own.
  if (size < kExifHeader + 8 || std::memcmp(app1, "Exif\0\0", kExifHeader) != 0) return {};
  Tiff tiff{app1 + kExifHeader, size - kExifHeader, false};
  tiff.little = tiff.bytes[0] == 'I' && tiff.bytes[1] == 'I';
  if (!tiff.little && !(tiff.bytes[0] == 'M' && tiff.bytes[1] == 'M')) return {};
  if (readUnsigned(tiff.bytes + 2, 2, tiff.little) != 42) return {};
  return tiff;
}

// Calls visit(entry) for each whole 12-byte entry of the IFD at `offset`; entries past the end
// of the data are not visited.
template <class Visit>
void forEachEntry(const Tiff& tiff, std::uint32_t offset, Visit visit) {
  // The size test comes first because size - 2 would wrap round for a smaller size.
  if (tiff.size < 2 || offset > tiff.size - 2) return;
  const std::uint32_t entries = readUnsigned(tiff.bytes + offset, 2, tiff.little);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries follow the 2-byte count: for a directory at 8, entry 0 is at 10 and entry 1 at 22.
    const std::size_t at = offset + 2 + static_cast<std::size_t>(i) * 12;
    if (at + 12 > tiff.size) return;
    visit(tiff.bytes + at);
  }
}

std::uint32_t tagOf(const Tiff& tiff, const std::uint8_t* entry) { return readUnsigned(entry, 2, tiff.little); }
std::uint32_t typeOf(const Tiff& tiff, const std::uint8_t* entry) { return readUnsigned(entry + 2, 2, tiff.little); }

}  // namespace

int exifOrientation(std::span<const std::uint8_t> app1) {
  // Read through the writable view; nothing is written.
  const Tiff tiff = tiffOf(const_cast<std::uint8_t*>(app1.data()), app1.size());
  if (!tiff.bytes) return 1;
  int orientation = 1;
  bool found = false;
  forEachEntry(tiff, readUnsigned(tiff.bytes + 4, 4, tiff.little), [&](const std::uint8_t* entry) {
    if (found || tagOf(tiff, entry) != kOrientationTag) return;
    // The first orientation entry decides, even when its type or value is then refused and the
    // answer stays 1.
    found = true;
    if (typeOf(tiff, entry) != kShort) return;
    // A SHORT fills the first two bytes of the 4-byte value field: big-endian 00 06 00 00 is 6,
    // where a 4-byte read would give 0x00060000.
    const std::uint32_t value = readUnsigned(entry + 8, 2, tiff.little);
    if (value >= 1 && value <= 8) orientation = static_cast<int>(value);
  });
  return orientation;
}

std::vector<std::uint8_t> exifForUprightPicture(std::span<const std::uint8_t> app1, int width, int height) {
  std::vector<std::uint8_t> out(app1.begin(), app1.end());
  // The view points into `out`, which must not be resized while the visitors write through it.
  const Tiff tiff = tiffOf(out.data(), out.size());
  if (!tiff.bytes) return out;
  std::uint32_t exifIfd = 0;
  forEachEntry(tiff, readUnsigned(tiff.bytes + 4, 4, tiff.little), [&](std::uint8_t* entry) {
    const std::uint32_t tag = tagOf(tiff, entry), type = typeOf(tiff, entry);
    if (tag == kOrientationTag && type == kShort) writeUnsigned(entry + 8, 2, tiff.little, 1);
    if (tag == kExifIfdTag && (type == kLong || type == kIfd)) exifIfd = readUnsigned(entry + 8, 4, tiff.little);
  });
  // Zero means no usable pointer was found; offset 0 is the TIFF header itself, so it cannot be a
  // directory.
  if (exifIfd == 0) return out;
  forEachEntry(tiff, exifIfd, [&](std::uint8_t* entry) {
    const std::uint32_t tag = tagOf(tiff, entry), type = typeOf(tiff, entry);
    if (tag != kPixelXTag && tag != kPixelYTag) return;
    const auto value = static_cast<std::uint32_t>(tag == kPixelXTag ? width : height);
    // A dimension too large for a SHORT, such as 70000, leaves the entry as it was, since changing
    // its type is not attempted.
    if (type == kShort && value <= 0xFFFF) writeUnsigned(entry + 8, 2, tiff.little, value);
    if (type == kLong) writeUnsigned(entry + 8, 4, tiff.little, value);
  });
  return out;
}

}  // namespace imaging::detail
