#include "imaging/Codecs.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "foundation/Log.h"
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

void ensureVipsStarted() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("velora") != 0) {
      // vips_init only fails when GLib's type system cannot start; every later libvips call
      // then reports its own error, so nothing more is done here.
      return;
    }
    // Each decode opens a new file or buffer; cached operations would only hold memory.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    if (!std::getenv("VIPS_CONCURRENCY")) vips_concurrency_set(1);
    // libvips also prints its worker warnings ("error in tile 0 x 16") on standard error; every
    // failure reaches the caller as an Error, so those lines only add noise.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
}

namespace detail {

std::string takeVipsError(const char* fallback) {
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
