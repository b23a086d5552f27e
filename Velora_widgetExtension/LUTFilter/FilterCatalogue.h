#pragma once
// The catalogue of looks: the LUT image names the widgets draw from, in build order.
#include <string>
#include <vector>

namespace lutfilter {

// Number of LUT images in the bundle: film0.png .. film53.png.
inline constexpr int kLookCount = 54;

// "film" + n + ".png", no leading zeros.
std::string lookName(int n);

// The 70 entries in build order: each name once, the favourite looks (6, 7, 11, 14, 42, 43,
// 50, 51) three times in a row.
std::vector<std::string> catalogueEntries();

}  // namespace lutfilter
