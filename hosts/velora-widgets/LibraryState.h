#pragma once
// What the board needs to know of the photo library, read on a worker thread (the library is
// SQLite: never read on the UI thread). A first start has no library yet: an empty one is made,
// so the extension starts and every widget shows its real state (no access, then no photos).
#include <cstdint>
#include <filesystem>
#include <string>

namespace board {

struct LibraryState {
  int status = 0;           // the authorization status (0 not determined ... 4 limited)
  std::int64_t images = 0;  // photos in the library
  bool created = false;     // the library was made just now
  std::string problem;      // why the library could not be opened or made; empty when it was
};

// Opens the library in `folder`, making an empty one when the folder does not exist. Any thread.
LibraryState readLibraryState(const std::filesystem::path& folder);

// Stores `status` as the library's authorization status; returns a message for the person
// when that failed, empty when it worked. Any thread.
std::string storeAccess(const std::filesystem::path& folder, int status);

}  // namespace board
