#pragma once
// URL: a file URL (NSURL made with fileURLWithPath:), a value. Its text form is
// "file://" + the absolute path, percent-encoded, with a trailing "/" for a directory
// ("file:///home/ada/Documents/"). The empty URL (no path) stands for "no location"; file
// operations given it fail with an error instead of touching the current directory.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace foundation {

class VELORA_EXPORT URL {
 public:
  URL() = default;
  // A file URL for `path`; a relative path is taken relative to the current directory.
  static URL fileURLWithPath(const std::filesystem::path& path, bool isDirectory);

  bool isEmpty() const { return path_.empty(); }
  bool hasDirectoryPath() const { return isDirectory_; }
  const std::filesystem::path& path() const { return path_; }

  // This URL with one more path component (a name without "/").
  URL URLByAppendingPathComponent(const std::string& component, bool isDirectory) const;

  // "file:///..." as described above; empty for the empty URL.
  std::string absoluteString() const;
  std::string description() const { return absoluteString(); }

  bool operator==(const URL&) const = default;

 private:
  std::filesystem::path path_;
  bool isDirectory_ = false;
};

// A list of URLs in printed list form: [file:///a/, file:///b].
VELORA_EXPORT std::string describe(const std::vector<URL>& urls);

}  // namespace foundation
