#include "foundation/UTF8.h"

namespace foundation {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Walks `bytes`, calling onValid(begin, length) for each well-formed sequence and onInvalid()
// for each maximal ill-formed subpart; stops early when onInvalid returns false.
template <class Valid, class Invalid>
void walk(std::span<const std::uint8_t> bytes, Valid onValid, Invalid onInvalid) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      onValid(i, 1);
      ++i;
      continue;
    }
    // Continuation bytes needed, and the range the first of them must lie in (the later ones
    // are always 80..BF); the narrowed ranges rule out overlong forms, surrogates and values
    // above U+10FFFF.
    int need = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      if (!onInvalid()) return;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int have = 0;
    while (have < need && j < n && bytes[j] >= low && bytes[j] <= high) {
      ++j;
      ++have;
      low = 0x80;
      high = 0xBF;
    }
    if (have == need) {
      onValid(i, j - i);
    } else if (!onInvalid()) {
      return;
    }
    // The byte that broke the sequence (if any) starts the next step.
    i = j;
  }
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool isValidUTF8(std::string_view text) {
  bool valid = true;
  walk(
      asBytes(text), [](std::size_t, std::size_t) {}, [&] { return valid = false; });
  return valid;
}

std::string decodeUTF8Replacing(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  walk(
      bytes,
      [&](std::size_t begin, std::size_t length) {
        out.append(reinterpret_cast<const char*>(bytes.data() + begin), length);
      },
      [&] {
        out += kReplacement;
        return true;
      });
  return out;
}

std::string decodeUTF8Replacing(std::string_view text) { return decodeUTF8Replacing(asBytes(text)); }

}  // namespace foundation
