/*
 * Answers lookups on a finished layout, prints it as text, and forwards layout requests to the
 * separately loaded drawing library.
 */
#include "views/Layout.h"

#include <fmt/format.h>

#include <iterator>

#include "views/Drawing.h"
#include "views/layout/Numbers.h"

namespace views {

// The pointer leads into elements, so it is good only while this result lives and that list is
// unchanged. For a repeated id the first entry wins.
const Element* LayoutResult::find(std::string_view id) const {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

std::optional<imaging::Rect> LayoutResult::frame(std::string_view id) const {
  if (const Element* e = find(id)) return e->frame;
  return std::nullopt;
}

std::string LayoutResult::dump() const {
  // A failed layout prints its error alone, without any elements.
  if (error) return "error: " + *error + "\n";
  std::string out;
  if (widgetURL) out += "widgetURL " + *widgetURL + "\n";
  for (const Element& e : elements) {
    out += std::string(static_cast<std::size_t>(e.depth) * 2, ' ');
    out += e.kind;
    if (!e.id.empty()) out += " #" + e.id;
    if (!e.detail.empty()) {
      out += ' ';
      out += e.detail;
    }
    auto to = std::back_inserter(out);
    fmt::format_to(to, " [");
    engine::writeNumber(to, e.frame.x);
    fmt::format_to(to, ", ");
    engine::writeNumber(to, e.frame.y);
    fmt::format_to(to, ", ");
    engine::writeNumber(to, e.frame.width);
    fmt::format_to(to, " x ");
    engine::writeNumber(to, e.frame.height);
    out += ']';
    // Text of 80 bytes prints whole; at 81 the first 80 are followed by dots.
    if (e.text) out += " \"" + (e.text->size() > 80 ? e.text->substr(0, 80) + "..." : *e.text) + "\"";
    out += "\n";
  }
  return out;
}

LayoutResult layout(const AnyView& root, imaging::Size size) {
  auto drawing = detail::drawing();
  // A failed load becomes the result's error, so callers must check it before using frames.
  if (!drawing) {
    LayoutResult refused;
    refused.error = drawing.error().message;
    return refused;
  }
  return (*drawing)->layout(root, size);
}

}  // namespace views
