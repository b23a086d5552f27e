#pragma once
// What the photo manager's tests share: the widget bundle as the main bundle, UTC as the
// local zone, a library made current for the test's life, and console-line helpers.
//
// The manager's busy flags make each refresh work once per instance, so every case runs on
// a fresh instance made with the constructor (the runtime's "init") rather than on shared().
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "photos/LibraryFixture.h"
#include "photos/PHPhotoLibrary.h"

namespace managertest {

inline void useWidgetBundleAndUtc() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(WIDGET_BUNDLE));
}

inline void setTime(const std::string& isoUtc) {
  auto date = foundation::Date::parse(isoUtc);
  ASSERT_TRUE(date) << isoUtc;
  foundation::Clock::set(*date);
}

inline std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// Makes `library` the process's library while it lives.
class CurrentLibrary {
 public:
  explicit CurrentLibrary(const std::shared_ptr<photos::Library>& library) {
    photos::PHPhotoLibrary::setLibraryPath(library->folder());
  }
  ~CurrentLibrary() { photos::PHPhotoLibrary::setLibraryPath({}); }
};

}  // namespace managertest
