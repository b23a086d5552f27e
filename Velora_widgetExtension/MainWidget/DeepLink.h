#pragma once
// The main widget's tap target: the deep link of the shown photo under its look, image index
// 0, as a URL.
#include <optional>
#include <string>

// "Velora://" + identifier + "_" + filter name + "_0", or none when that text is no valid URL
// (a character outside the URL character set, or a "%" not followed by two hex digits).
std::optional<std::string> mainWidgetLink(const std::string& localIdentifier, const std::string& filterName);

// Whether `text` parses as a URL: a scheme followed by ':' and only URL characters.
bool parsesAsURL(const std::string& text);
