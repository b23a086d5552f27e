/*
 * Looks up a bundle image by name and decodes it, keeping recent results in a small cache shared
 * by the whole process. A cached image is used only while the file's path, size and modification
 * time are the same, so a file replaced on disk is decoded afresh. The cache is locked for the
 * lookup and for the insertion but not during decoding, so two threads may decode the same file at
 * once.
 */
#include "imaging/ImageNamed.h"

#include <sys/stat.h>

#include <list>
#include <mutex>
#include <string>

#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Codecs.h"

namespace imaging {

namespace {

// What identifies one version of a file on disk.
struct FileVersion {
  std::string path;
  off_t size = 0;
  struct timespec modified {};

  bool operator==(const FileVersion& other) const {
    return path == other.path && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

bool versionOf(const std::filesystem::path& file, FileVersion& version) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  version = {file.string(), info.st_size, info.st_mtim};
  return true;
}

// The last few decoded files, most recently used first.
class NamedImageCache {
 public:
  static NamedImageCache& shared() {
    static NamedImageCache cache;
    return cache;
  }

  Image find(const FileVersion& version) {
    foundation::MutexLock lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == version) {
        // splice relinks the node at the front without copying it.
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().second;
      }
    }
    return nullptr;
  }

  void keep(const FileVersion& version, const Image& image) {
    foundation::MutexLock lock(mutex_);
    // Drops an older version of the file, or the same one kept meanwhile by another thread, so a
    // path has at most one entry.
    entries_.remove_if([&](const auto& entry) { return entry.first.path == version.path; });
    entries_.emplace_front(version, image);
    if (entries_.size() > kNamedImageCacheSize) entries_.pop_back();
  }

 private:
  foundation::Mutex mutex_;
  std::list<std::pair<FileVersion, Image>> entries_ GUARDED_BY(mutex_);
};

}  // namespace

Image imageNamed(std::string_view name, const foundation::Bundle& bundle) {
  auto file = bundle.pathForResource(name);
  if (!file) return nullptr;
  FileVersion version;
  // Taken before decoding: if the file changes in between, the entry carries the old version and
  // the next lookup misses it.
  const bool known = versionOf(*file, version);
  if (known) {
    if (Image cached = NamedImageCache::shared().find(version)) return cached;
  }
  auto decoded = decodeImageFile(*file);
  if (!decoded) {
    foundation::Log::diagnostic("bundle image \"" + std::string(name) + "\" is not usable: " + decoded.error().message +
                                "; rebuild the bundle");
    return nullptr;
  }
  if (known) NamedImageCache::shared().keep(version, *decoded);
  return std::move(*decoded);
}

Image imageNamed(std::string_view name) { return imageNamed(name, *foundation::Bundle::main()); }

}  // namespace imaging
