/*
 * Builds the weighted list of look names; a look's weight is the number of times its name is
 * repeated.
 */
#include "LUTFilter/FilterCatalogue.h"

#include <algorithm>
#include <array>

namespace lutfilter {

namespace {
constexpr std::array<int, 8> kFavourites = {6, 7, 11, 14, 42, 43, 50, 51};
}  // namespace

std::string lookName(int n) { return "film" + std::to_string(n) + ".png"; }

std::vector<std::string> catalogueEntries() {
  std::vector<std::string> entries;
  // 54 names plus two extra copies of each of the 8 favourites make 54 + 16 = 70, so push_back
  // never reallocates.
  entries.reserve(kLookCount + 2 * kFavourites.size());
  for (int n = 0; n < kLookCount; ++n) {
    const bool favourite = std::find(kFavourites.begin(), kFavourites.end(), n) != kFavourites.end();
    const int copies = favourite ? 3 : 1;
    for (int i = 0; i < copies; ++i) entries.push_back(lookName(n));
  }
  return entries;
}

}  // namespace lutfilter
