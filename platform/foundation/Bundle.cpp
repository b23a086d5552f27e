/*
 * Finds resource files and localized texts under a bundle's root directory, and keeps the
 * process's main bundle in one slot behind a mutex. Lookups by name test the disk on every call;
 * lookups by key go through a string table that is loaded on first use and then kept.
 * NSLocalizedString ties the two parts together by asking the current main bundle for a text.
 */
#include "foundation/Bundle.h"

#include <dlfcn.h>

#include <array>

#include "foundation/Locale.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace foundation {
namespace {

constexpr std::array<const char*, 6> kImplicitExtensions = {".png", ".jpg", ".jpeg", ".json", ".webp", ".heic"};

bool isPlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

Mutex& mainMutex() {
  static Mutex instance;
  return instance;
}

std::shared_ptr<const Bundle>& mainSlot() REQUIRES(mainMutex()) {
  static std::shared_ptr<const Bundle> instance;
  return instance;
}

}  // namespace

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name) const {
  if (!isPlainName(name) || root_.empty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::path exact = root_ / std::string(name);
  // The name as given wins, then the order of the extension list decides: with both a.png and
  // a.json present, "a" finds a.png.
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  for (const char* extension : kImplicitExtensions) {
    std::filesystem::path candidate = root_ / (std::string(name) + extension);
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

const StringTable& Bundle::strings() const {
  // Concurrent first callers wait here until one has filled strings_. It is not assigned again, so
  // the returned reference holds as long as the bundle does.
  std::call_once(stringsOnce_, [this] {
    auto table = std::make_shared<StringTable>();
    std::error_code ec;
    std::vector<std::string> candidates;
    for (const std::string& tag : Locale::preferredLanguages()) {
      candidates.push_back(tag);
      // "de-AT" is followed by "de"; a tag without a hyphen is simply listed twice.
      candidates.push_back(tag.substr(0, tag.find('-')));
    }
    candidates.push_back("en");
    for (const std::string& language : candidates) {
      std::filesystem::path file = root_ / "locale" / language / "LC_MESSAGES" / "Localizable.mo";
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      auto loaded = StringTable::load(file);
      if (loaded) {
        table = std::make_shared<StringTable>(std::move(*loaded));
      } else {
        Log::diagnostic(loaded.error().message + "; texts fall back to their keys");
      }
      // The first catalogue file found ends the search even when it fails to load; the table made
      // at the start then stays in use.
      break;
    }
    strings_ = std::move(table);
  });
  return *strings_;
}

std::string Bundle::localizedString(const std::string& key) const { return strings().text(key); }

std::shared_ptr<const Bundle> Bundle::besideModule(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) {
    Log::diagnostic("cannot tell which module this code belongs to, so its bundle cannot be found");
    return nullptr;
  }
  std::filesystem::path module = std::filesystem::absolute(info.dli_fname);
  std::filesystem::path bundle = module.parent_path() / (module.stem().string() + ".bundle");
  std::error_code ec;
  if (!std::filesystem::is_directory(bundle, ec)) {
    Log::diagnostic("bundle directory " + bundle.string() + " is missing beside " + module.string() +
                    "; rebuild the project (cmake --build build)");
    return nullptr;
  }
  return std::make_shared<const Bundle>(bundle);
}

std::shared_ptr<const Bundle> Bundle::main() {
  MutexLock lock(mainMutex());
  // Also refills the slot after setMain(nullptr), so callers never get null. They share ownership
  // and may keep using their bundle after a later setMain().
  if (!mainSlot()) mainSlot() = std::make_shared<const Bundle>(std::filesystem::path());
  return mainSlot();
}

void Bundle::setMain(std::shared_ptr<const Bundle> bundle) {
  MutexLock lock(mainMutex());
  mainSlot() = std::move(bundle);
}

std::string NSLocalizedString(const std::string& key) { return Bundle::main()->localizedString(key); }

}  // namespace foundation
