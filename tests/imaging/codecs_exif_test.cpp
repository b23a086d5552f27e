// The EXIF the codecs change themselves: the orientation read from a JPEG's segment, and the
// segment made true for an upright picture, in either byte order, everything else kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/Exif.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t value;
};

// An "Exif" payload: IFD0 with `ifd0` (and a pointer to the Exif IFD when `exif` has entries),
// in little- or big-endian order. SHORT values sit in the first two bytes of the value field.
Bytes exifPayload(bool little, const std::vector<Entry>& ifd0, const std::vector<Entry>& exif) {
  Bytes payload = {'E', 'x', 'i', 'f', 0, 0};  // then the TIFF file, whose offsets start after this
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (little ? i : bytes - 1 - i);
      payload.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  };
  const auto putIfd = [&](const std::vector<Entry>& entries) {
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const Entry& e : entries) {
      put(e.tag, 2), put(e.type, 2), put(1, 4);
      if (e.type == 3) {
        put(e.value, 2), put(0, 2);
      } else {
        put(e.value, 4);
      }
    }
    put(0, 4);
  };
  put(little ? 0x4949 : 0x4D4D, 2);  // "II" or "MM"
  put(42, 2), put(8, 4);
  std::vector<Entry> first = ifd0;
  if (!exif.empty()) first.push_back({0x8769, 4, static_cast<std::uint32_t>(8 + 2 + (ifd0.size() + 1) * 12 + 4)});
  putIfd(first);
  if (!exif.empty()) putIfd(exif);
  return payload;
}

TEST(Exif, AnUprightPictureGetsOrientationOneAndItsOwnSize) {
  for (bool little : {true, false}) {
    const Bytes turned = exifPayload(little, {{0x010F, 2, 0x41424300}, {0x0112, 3, 6}},
                                     {{0xA002, 3, 4000}, {0xA003, 4, 3000}, {0x9000, 7, 0x30323331}});
    ASSERT_EQ(imaging::detail::exifOrientation(turned), 6) << little;
    const Bytes upright = imaging::detail::exifForUprightPicture(turned, 3000, 4000);
    EXPECT_EQ(imaging::detail::exifOrientation(upright), 1) << little;
    const Bytes expected = exifPayload(little, {{0x010F, 2, 0x41424300}, {0x0112, 3, 1}},
                                       {{0xA002, 3, 3000}, {0xA003, 4, 4000}, {0x9000, 7, 0x30323331}});
    EXPECT_EQ(upright, expected) << (little ? "little-endian" : "big-endian");
  }
}

// A payload that is no EXIF, cut short or with an orientation of the wrong type gives
// orientation 1 and is written back as it is.
TEST(Exif, WhatCannotBeReadIsKeptAsItIs) {
  const Bytes whole = exifPayload(true, {{0x0112, 3, 8}}, {{0xA002, 3, 10}});
  const Bytes cases[] = {
      {},
      {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'},
      Bytes(whole.begin(), whole.begin() + 16),  // the first entry cut off
      {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0},
      exifPayload(true, {{0x0112, 4, 6}}, {}),  // orientation of the wrong type
  };
  for (const Bytes& payload : cases) {
    EXPECT_EQ(imaging::detail::exifOrientation(payload), 1) << payload.size();
    EXPECT_EQ(imaging::detail::exifForUprightPicture(payload, 5, 5), payload) << payload.size();
  }
  EXPECT_EQ(imaging::detail::exifOrientation(exifPayload(false, {{0x0112, 3, 9}}, {})), 1) << "no such orientation";
}

}  // namespace
