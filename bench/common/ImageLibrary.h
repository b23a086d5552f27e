#pragma once
// Every benchmark program starts the image library from its main with the options the hosts
// use, so what it measures runs as it runs for a user.
#include <cstdio>

#include "imaging/Start.h"

namespace bench {

// False, having said why on standard error, when the library cannot start.
inline bool startImageLibrary() {
  if (auto started = imaging::start(); !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return false;
  }
  return true;
}

}  // namespace bench
