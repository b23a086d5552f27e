#pragma once
// Helpers the harnesses share: the input as text, and as a file for readers that take a path.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A check of the code under test: a failure is a finding, so the process stops the way a
// sanitizer does.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// One file per process, rewritten with each input; removed at exit.
class InputFile {
 public:
  explicit InputFile(const char* suffix) {
    path_ = std::filesystem::temp_directory_path() /
            ("velora-fuzz-" + std::to_string(::getpid()) + "-" + std::string(suffix));
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& write(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    require(file != nullptr, "cannot write the input file");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzz
