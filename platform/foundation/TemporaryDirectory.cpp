#include "foundation/TemporaryDirectory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "foundation/Log.h"

namespace foundation {

namespace {
std::once_flag gMade;
std::string gPath;  // written once, under gMade
std::atomic<bool> gTried{false};
}  // namespace

std::string NSTemporaryDirectory() {
  std::call_once(gMade, [] {
    gTried = true;
    std::string& path = gPath;
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string pattern = root + "/velora-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
      Log::diagnostic("cannot make a private temporary directory under " + root + ": " + std::strerror(errno));
      return;
    }
    chmod(buffer.data(), 0700);  // mkdtemp already makes it 0700; say so regardless of the umask
    path = std::string(buffer.data()) + "/";
  });
  return gPath;
}

void removeTemporaryDirectory() {
  if (!gTried) return;  // never made: nothing to remove, and nothing to make now
  std::string folder = NSTemporaryDirectory();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace foundation
