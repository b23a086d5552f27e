/*
 * Keeps the process-wide decode pixel limit in one lazily initialised atomic that the getter and
 * setter share.
 */
#include "imaging/Codecs.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/Log.h"

namespace imaging {

namespace {

constexpr std::uint64_t kDefaultDecodePixelLimit = 250'000'000;

std::atomic<std::uint64_t>& pixelLimitSetting() {
  // Initialised once, even under concurrent first calls; a setter called first still triggers the
  // environment read, then overwrites its result.
  static std::atomic<std::uint64_t> limit = [] {
    const char* text = std::getenv("VELORA_DECODE_PIXEL_LIMIT");
    if (text && *text) {
      char* end = nullptr;
      unsigned long long value = std::strtoull(text, &end, 10);
      // Requiring the parse to end at the terminator rejects trailing text: "5000x" stops at 'x'
      // and falls back to the default.
      if (end && *end == '\0' && value > 0) return static_cast<std::uint64_t>(value);
      foundation::Log::diagnostic(std::string("VELORA_DECODE_PIXEL_LIMIT=\"") + text +
                                  "\" is not a positive whole number of pixels; using " +
                                  std::to_string(kDefaultDecodePixelLimit));
    }
    return kDefaultDecodePixelLimit;
  }();
  return limit;
}

}  // namespace

// Relaxed ordering suffices because no other data is published through the limit.
std::uint64_t decodePixelLimit() { return pixelLimitSetting().load(std::memory_order_relaxed); }

void setDecodePixelLimit(std::uint64_t pixels) { pixelLimitSetting().store(pixels, std::memory_order_relaxed); }

}  // namespace imaging
