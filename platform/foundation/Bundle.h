#pragma once
// Bundle: a directory of resources that travels with a loadable module (images, LUTs,
// compiled string catalogues, interface definitions). A module /x/Name.so has its bundle in
// /x/Name.bundle. Immutable once made; safe to share between threads.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Export.h"
#include "foundation/Localized.h"

namespace foundation {

class VELORA_EXPORT Bundle {
 public:
  explicit Bundle(std::filesystem::path root);
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The bundle's name without its extension ("Velora-widget").
  std::string name() const { return root_.stem().string(); }

  // The file for a resource name, as given ("film7.png", "interface.json") or without its
  // extension ("placeholder" finds placeholder.png). Names holding a path separator or ".."
  // find nothing: a resource name never leaves the bundle.
  std::optional<std::filesystem::path> pathForResource(std::string_view name) const;

  // The text for `key` in the bundle's default string table, in the first preferred language
  // that has a catalogue (else English); the key itself where no text exists.
  std::string localizedString(const std::string& key) const;
  const StringTable& strings() const;

  // The bundle beside the module that contains `address` (a function of that module), or null
  // with a diagnostic naming the expected directory.
  static std::shared_ptr<const Bundle> besideModule(const void* address);

  // The main bundle: the running extension's bundle. Set by the extension's entry point (or a
  // test) before any resource is looked up; until then an empty bundle that finds nothing.
  static std::shared_ptr<const Bundle> main();
  static void setMain(std::shared_ptr<const Bundle> bundle);

 private:
  std::filesystem::path root_;
  mutable std::shared_ptr<const StringTable> strings_;
  mutable std::once_flag stringsOnce_;
};

// The localized text of `key` in the main bundle (the key itself when none exists).
VELORA_EXPORT std::string NSLocalizedString(const std::string& key);

}  // namespace foundation
