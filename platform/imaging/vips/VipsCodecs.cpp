// The heavy codecs' module: its entry point starts libvips with the image library's options and
// hands out the codecs. Loaded and entered once, by imaging::detail::heavyCodecs().
#include <cstdlib>

#include "VipsSupport.h"
#include "foundation/Export.h"

namespace imaging::vipscodecs {

namespace {

// A log handler that drops each message it is given.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Holds no state, so one constant instance is enough. The namespace qualifier in each call selects
// the free function; the bare name would find the member itself and recurse.
class VipsCodecs final : public detail::HeavyCodecs {
 public:
  foundation::Result<Image> decode(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture,
                                   const DecodeOptions& options) const override {
    return vipscodecs::decode(what, format, picture, options);
  }
  foundation::Result<ImageHeader> readHeader(const std::string& what, DecodedFormat format,
                                             const detail::EncodedPicture& picture) const override {
    return vipscodecs::readHeader(what, format, picture);
  }
  foundation::Result<ImageMetadata> readMetadata(const std::string& what, DecodedFormat format,
                                                 const std::filesystem::path& file) const override {
    return vipscodecs::readMetadata(what, format, file);
  }
  foundation::Result<std::vector<std::uint8_t>> save(ImageFormat format, const std::uint8_t* samples, int width,
                                                     int height, int bands, const detail::SaveSettings& settings,
                                                     const ImageMetadata* metadata) const override {
    return vipscodecs::save(format, samples, width, height, bands, settings, metadata);
  }
  bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc) const override {
    return vipscodecs::convertToSRGB(pixels, icc);
  }
};

}  // namespace

std::string takeVipsError(const char* fallback) {
  // The copy also clears libvips' buffer, so the next failure does not report this text again. The
  // caller owns the copy, and g_free accepts null.
  char* copy = vips_error_buffer_copy();
  std::string text = copy ? copy : "";
  g_free(copy);
  // libvips ends every message with a newline and may hold several; join them on one line.
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Skips empty lines, so "a\n\nb\n" becomes "a; b" with no empty piece between.
    if (end > start) {
      if (!line.empty()) line += "; ";
      line.append(text, start, end - start);
    }
    start = end + 1;
  }
  return line.empty() ? std::string(fallback) : line;
}

}  // namespace imaging::vipscodecs

// C linkage keeps the symbol's name unmangled, so it can be looked up by that exact text. On
// failure the result is null and `error` is filled in.
extern "C" VELORA_EXPORT const imaging::detail::HeavyCodecs* velora_imaging_heavy_codecs(
    const imaging::StartOptions* options, std::string* error) {
  if (VIPS_INIT("velora") != 0) {
    *error = "the image library cannot start libvips for this format";
    return nullptr;
  }
  // Limits of zero stop libvips from keeping finished operations, and the memory behind them, for
  // reuse.
  if (!options->operationCache) {
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
  }
  // A VIPS_CONCURRENCY set in the environment wins over the option.
  if (!std::getenv("VIPS_CONCURRENCY")) vips_concurrency_set(options->operationThreads);
  if (!options->libraryWarnings) {
    // Critical and error levels are left out of the mask, so those messages still reach GLib's
    // other handling.
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO);
    g_log_set_handler("VIPS", levels, imaging::vipscodecs::quiet, nullptr);
  }
  // The static object outlives the call, so the returned pointer stays valid and the receiver must
  // not delete it.
  static const imaging::vipscodecs::VipsCodecs codecs;
  return &codecs;
}
