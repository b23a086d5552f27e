#include "imaging/Codecs.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/Log.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging {

namespace {

constexpr std::uint64_t kDefaultDecodePixelLimit = 250'000'000;

std::atomic<std::uint64_t>& pixelLimitSetting() {
  static std::atomic<std::uint64_t> limit = [] {
    const char* text = std::getenv("VELORA_DECODE_PIXEL_LIMIT");
    if (text && *text) {
      char* end = nullptr;
      unsigned long long value = std::strtoull(text, &end, 10);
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

std::uint64_t decodePixelLimit() { return pixelLimitSetting().load(std::memory_order_relaxed); }

void setDecodePixelLimit(std::uint64_t pixels) { pixelLimitSetting().store(pixels, std::memory_order_relaxed); }

namespace detail {

std::string takeVipsError(const char* fallback) {
  if (auto started = checkStarted(); !started) return started.error().message;
  char* copy = vips_error_buffer_copy();
  std::string text = copy ? copy : "";
  g_free(copy);
  // libvips ends every message with a newline and may hold several; join them on one line.
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (!line.empty()) line += "; ";
      line.append(text, start, end - start);
    }
    start = end + 1;
  }
  return line.empty() ? std::string(fallback) : line;
}

}  // namespace detail

}  // namespace imaging
