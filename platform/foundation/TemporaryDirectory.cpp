/*
 * Makes one private directory for the process on the first call and hands its path to later ones.
 * A failed attempt is not repeated, because call_once counts it as done, so the empty text then
 * stays for the life of the process.
 */
#include "foundation/TemporaryDirectory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/Log.h"

namespace foundation {

std::string NSTemporaryDirectory() {
  static std::once_flag once;
  static std::string path;
  std::call_once(once, [] {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string pattern = root + "/velora-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
      Log::diagnostic("cannot make a private temporary directory under " + root + ": " + std::strerror(errno));
      return;
    }
    chmod(buffer.data(), 0700);  // mkdtemp already makes it 0700; say so regardless of the umask
    path = std::string(buffer.data()) + "/";
  });
  return path;
}

}  // namespace foundation
