/*
 * Turns command-line text into typed values, and text that does not fit into an error that quotes
 * it and says what is accepted. The parsers hold no state and can be called in any order.
 * applyParameters differs from them: it writes into the caller's intent, checking each name and
 * value against the parameters that the intent itself declares.
 */
#include "Arguments.h"

#include <charconv>

namespace widgethost {

using foundation::Error;

foundation::Result<widgets::WidgetFamily> parseFamily(const std::string& text) {
  // The list of names is built only after the lookup fails, and from allFamilies(), so the message
  // follows the table of families.
  if (auto family = widgets::familyNamed(text)) return *family;
  std::string names;
  for (const auto& entry : widgets::allFamilies()) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return Error{"unknown family \"" + text + "\" (families: " + names + ")"};
}

foundation::Result<widgets::RequestKind> parseRequest(const std::string& text) {
  if (auto kind = widgets::requestNamed(text)) return *kind;
  return Error{"unknown request \"" + text + "\" (placeholder, snapshot or timeline)"};
}

foundation::Result<views::Appearance> parseAppearance(const std::string& text) {
  if (text == "light") return views::Appearance::light;
  if (text == "dark") return views::Appearance::dark;
  return Error{"unknown appearance \"" + text + "\" (light or dark)"};
}

foundation::Result<foundation::Date> parseNow(const std::string& text) {
  if (auto date = foundation::Date::parse(text)) return *date;
  return Error{"cannot read the time \"" + text +
               "\" (e.g. 2026-12-18T11:30, \"2026-12-18 11:30:05\", 11:30, @1766061000; years 1 to 9999)"};
}

namespace {
// Accepts the text only if the whole of it is one number: "40" gives 40, while "40pt" stops
// from_chars before the end and gives nothing. A leading space or plus sign is refused too, since
// from_chars skips neither.
std::optional<double> number(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}
}  // namespace

foundation::Result<imaging::Point> parsePoint(const std::string& text) {
  // Splits at the first comma, so "1,2,3" leaves "2,3" for y, which number() refuses because it
  // stops at the second comma.
  auto comma = text.find(',');
  if (comma != std::string::npos) {
    auto x = number(std::string_view(text).substr(0, comma));
    auto y = number(std::string_view(text).substr(comma + 1));
    if (x && y) return imaging::Point{*x, *y};
  }
  return Error{"cannot read the point \"" + text + "\" (X,Y in points, e.g. 40,80)"};
}

// Assignments are applied one by one, so an error leaves the earlier ones already set on the
// intent. An empty list succeeds even when the intent is null.
foundation::Status applyParameters(const std::vector<std::string>& assignments, intents::INIntent* intent) {
  for (const std::string& assignment : assignments) {
    // Only the first '=' separates, so "a=b=c" sets a to "b=c". A position of 0 means the name is
    // empty.
    auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
      return Error{"cannot read the parameter \"" + assignment + "\" (name=value, e.g. parameter=4)"};
    std::string name = assignment.substr(0, equals);
    // Must come before the first use of the pointer below. Being inside the loop, it refuses a
    // null intent only when a parameter was really given.
    if (!intent) return Error{"this widget has no configuration intent, so it takes no parameter \"" + name + "\""};
    auto declarations = intent->parameterDeclarations();
    auto declared =
        std::find_if(declarations.begin(), declarations.end(), [&](const auto& d) { return d.name == name; });
    if (declared == declarations.end()) {
      std::string names;
      for (const auto& d : declarations) names += (names.empty() ? "" : ", ") + d.name;
      return Error{intent->className() + " has no parameter \"" + name + "\"" +
                   (names.empty() ? std::string(" (it has none)") : " (parameters: " + names + ")")};
    }
    foundation::Value value = foundation::Value::fromArgument(assignment.substr(equals + 1));
    using Kind = foundation::Value::Kind;
    // Integer and number parameters are checked by whether the value can be read as such, not by
    // comparing kinds. Other parameters need a value of exactly the declared kind.
    bool fits = declared->kind == Kind::integer  ? value.asInteger() != nullptr
                : declared->kind == Kind::number ? value.asNumber() != nullptr
                                                 : value.kind() == declared->kind;
    if (!fits)
      return Error{"parameter \"" + name + "\" of " + intent->className() + " takes " +
                   (declared->kind == Kind::integer ? "a whole number" : "a value of its kind") + ", not \"" +
                   assignment.substr(equals + 1) + "\""};
    intent->setValueForParameter(name, value);
  }
  return foundation::okStatus();
}

}  // namespace widgethost
