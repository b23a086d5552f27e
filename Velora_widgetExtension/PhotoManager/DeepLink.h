#pragma once
// The deep link of a widget photo: "Velora://" + local identifier + "_" + filter name + "_" +
// image index (decimal). Every widget builds its links here; the photo manager's
// metodoPulisciURL turns one back into its fields. Neither field may hold an underscore
// (library identifiers and look names hold none); the text is not escaped.
#include <string>

std::string metodoDeepLink(const std::string& localIdentifier, const std::string& filterName, long index);
