#pragma once
// Every benchmark program starts the image library from its main with the options the hosts
// use, so what it measures runs as it runs for a user.
#include <cstdio>

#include "common/FirstRequestChild.h"
#include "imaging/Start.h"

namespace bench {

// False, having said why on standard error, when the library cannot start. Records the moment
// main began and the start's duration for a first-request child (FirstRequestChild.h): call it
// first thing in main.
inline bool startImageLibrary() {
  ChildStart& moments = childStart();
  moments.mainAt = monotonicSeconds();
  if (auto started = imaging::start(); !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return false;
  }
  moments.imagingStartMs = (monotonicSeconds() - moments.mainAt) * 1e3;
  return true;
}

}  // namespace bench
