#pragma once
// For tests of what a program maps lazily: whether a shared object whose file name contains
// `name` ("libexiv2", "libgstreamer-1.0") is loaded in this process now.
#include <link.h>

#include <cstddef>
#include <string>

namespace testsupport {

inline bool loaded(const char* name) {
  struct Search {
    const char* name;
    bool found = false;
  } search{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::string(info->dlpi_name).find(s->name) != std::string::npos) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

}  // namespace testsupport
