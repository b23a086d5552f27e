#include "imaging/Codecs.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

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

namespace {

// True once libvips' optional codec modules are in (or libvips was left to load them itself).
std::atomic<bool> optionalCodecsIn{false};

// libvips would load every optional module (ImageMagick, poppler, openslide, libheif, libjxl)
// as it starts: about 50 ms and a few MB per process, mostly for formats a photo library never
// holds. It looks for them under $VIPSHOME; pointing that at /dev/null, where no directory can
// exist, starts it with its built-in codecs only, and loadOptionalCodecs() brings the rest
// when a picture needs them. The variable is set here, as the library loads (before main in a
// program that links it, so no other thread reads the environment meanwhile), and stays set:
// child processes inherit it and start the same way. A VIPSHOME the user set is left alone,
// and libvips then loads what it finds there.
constexpr const char* kHomeWithoutModules = "/dev/null";
bool startsWithoutModules = false;

__attribute__((constructor)) void chooseVipsHome() {
  const char* home = std::getenv("VIPSHOME");
  if (!home) {
    startsWithoutModules = setenv("VIPSHOME", kHomeWithoutModules, 0) == 0;
  } else {
    startsWithoutModules = std::strcmp(home, kHomeWithoutModules) == 0;  // set so by a parent
  }
}

// Where this libvips keeps its optional modules: "vips-modules-M.N" beside the library itself.
std::filesystem::path optionalModuleDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&vips_version), &info) == 0 || !info.dli_fname) return {};
  const std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname);
  return library.parent_path() /
         ("vips-modules-" + std::to_string(VIPS_MAJOR_VERSION) + "." + std::to_string(VIPS_MINOR_VERSION));
}

}  // namespace

void ensureVipsStarted() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Started without its optional modules unless the user's VIPSHOME says otherwise (see
    // chooseVipsHome).
    if (!startsWithoutModules) optionalCodecsIn = true;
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
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
}

bool loadOptionalCodecs() {
  ensureVipsStarted();
  static std::mutex loading;
  std::lock_guard lock(loading);
  if (optionalCodecsIn.load()) return false;
  optionalCodecsIn = true;
  const std::filesystem::path directory = optionalModuleDirectory();
  std::error_code error;
  std::vector<std::filesystem::path> modules;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.path().extension() == ".so") modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  bool any = false;
  for (const auto& module : modules) {
    // Kept for the life of the process, as libvips keeps its own: the types they register
    // cannot be taken back.
    if (GModule* opened = g_module_open(module.c_str(), G_MODULE_BIND_LAZY)) {
      g_module_make_resident(opened);
      any = true;
    } else {
      foundation::Log::diagnostic("image codec module " + module.string() + " did not load: " + g_module_error());
    }
  }
  return any;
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
