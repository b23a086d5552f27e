// Loading the metadata module, found beside the platform libraries, once, on first need.
#include "photos/MetadataFiles.h"

#include <mutex>

#include "foundation/LibraryPart.h"
#include "imaging/Start.h"

namespace photos {

namespace detail {

foundation::Result<const MetadataModule*> metadataModule() {
  // Checked outside call_once, so a call made too early returns its error without using up the one
  // load attempt.
  VELORA_TRY(imaging::checkStarted());
  static std::once_flag once;
  static std::optional<foundation::Result<const MetadataModule*>> loaded;
  std::call_once(once, [] {
    auto entry = foundation::loadLibraryPart(kMetadataModuleFile, kMetadataModuleEntry);
    if (!entry) {
      // The failure is stored like a success: later calls get this same error and the load is not
      // tried again.
      loaded = foundation::Error{"photo metadata cannot be read (" + entry.error().message + ")"};
      return;
    }
    // The warnings option is read only at this one load; the cast must match the signature the
    // module exports.
    loaded = reinterpret_cast<MetadataModuleEntry>(*entry)(imaging::startedOptions().libraryWarnings);
  });
  return *loaded;
}

}  // namespace detail

foundation::Result<std::vector<std::uint8_t>> jpegWithMetadataOf(const std::filesystem::path& original,
                                                                 std::span<const std::uint8_t> jpeg) {
  VELORA_TRY(auto module, detail::metadataModule());
  return module->jpegWithMetadataOf(original, jpeg);
}

}  // namespace photos
