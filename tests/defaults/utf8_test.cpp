/*
 * Feeds byte strings to the replacing decoder and compares the results with hand-worked text. The
 * same table then checks the decoder against the validator: decoded output has to be valid, and
 * input counts as valid exactly when decoding leaves it unchanged.
 */
#include "foundation/UTF8.h"

#include <gtest/gtest.h>

using foundation::decodeUTF8Replacing;
using foundation::isValidUTF8;

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

TEST(UTF8, ReplacesEachMaximalSubpartOnce) {
  const DecodeCase cases[] = {
      {"ascii", "TESTO", "TESTO"},
      {"valid multibyte", "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x93\xB7", "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x93\xB7"},
      // The standard's worked example: truncated 4- and 3-byte sequences, a lead before ASCII,
      // and stray continuation bytes.
      {"mixed", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + R + R + R + "b" + R + "c" + R + R + "d"},
      {"jpeg start", "\xFF\xD8\xFF\xE0", R + R + R + R},
      {"overlong two bytes", "\xC0\x80", R + R},
      {"overlong three bytes", "\xE0\x80\x80", R + R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"truncated at end", "ab\xE2\x82", "ab" + R},
      {"lead then lead", "\xE2\xE2\x82\xAC", R + "\xE2\x82\xAC"},
      {"empty", "", ""},
  };
  // In "mixed", F1 80 80 is a good start cut off by E1, so three bytes give one replacement. In
  // "surrogate", A0 can't follow ED, so each of the three bytes gets its own.
  for (const auto& c : cases) {
    EXPECT_EQ(decodeUTF8Replacing(c.bytes), c.expected) << c.name;
    EXPECT_TRUE(isValidUTF8(decodeUTF8Replacing(c.bytes))) << c.name;
    EXPECT_EQ(isValidUTF8(c.bytes), c.bytes == c.expected) << c.name;
  }
}

}  // namespace
