#pragma once
// The LUT names a widget may carry: film0.png ... film53.png.
#include <string>

#include "LUTFilter/FilterCatalogue.h"

namespace mwtest {

inline bool isCatalogueName(const std::string& name) {
  for (int n = 0; n < lutfilter::kLookCount; ++n)
    if (name == lutfilter::lookName(n)) return true;
  return false;
}

}  // namespace mwtest
