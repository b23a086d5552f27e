#pragma once
// The deep link of a widget photo, in one place: building, the URL check that makes it a tap
// target, and parsing it back.
//
// A link is "Velora://" + local identifier + "_" + filter name + "_" + image index (decimal).
// Neither field may hold an underscore (library identifiers and look names hold none); the
// text is not escaped. Every function is pure apart from the parser's log lines and may be
// called from any thread.
#include <map>
#include <optional>
#include <string>

std::string metodoDeepLink(const std::string& localIdentifier, const std::string& filterName, long index);

// Whether `text` parses as a URL: a scheme followed by ':' and only URL characters (a "%"
// must be followed by two hex digits).
bool parsesAsURL(const std::string& text);

// The link as a widget's tap target: its text when it parses as a URL, else none (the widget
// then gets no link rather than a broken one).
std::optional<std::string> deepLinkURL(const std::string& localIdentifier, const std::string& filterName, long index);

// A link back into "localIdentifier", "filter" and "imageIndex" (all text): every
// "Velora://" is removed (one pass from the left, anywhere in the text), the rest is split at
// every underscore and the first three parts are taken. Fewer than three parts give the
// empty dictionary. Logs each step on the console. Linear in the link's length.
std::map<std::string, std::string> parseDeepLink(const std::string& stringaURL);
