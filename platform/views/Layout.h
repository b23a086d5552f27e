#pragma once
// Laying out a view tree without drawing it, and reading back what the layout decided:
// every view's frame, its link and its text as drawn. Frames are in points, from the top-left
// corner of the laid-out area.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Export.h"
#include "views/AnyView.h"

namespace views {

struct LinkRegion {
  std::string url;
  imaging::Rect frame;  // points, widget coordinates
};

// One laid-out view, in tree order (a view comes before what it contains).
struct Element {
  std::string_view kind;  // "Text", "VStack", "padding", "frame", ... (static text)
  std::string id;         // set with .id(); empty otherwise
  int depth = 0;          // 0 for the root
  imaging::Rect frame;
  std::optional<std::string> link;  // Link: its destination
  std::optional<std::string> text;  // Text: the characters drawn (case applied)
  double textScale = 1;             // Text: the font scale it was fitted at
  int textLines = 0;                // Text: lines drawn
  bool truncated = false;           // Text: cut with an ellipsis
  // The view's parameters, as the dump shows them. Points into text owned by the result it
  // came from: valid while that result (or a copy of it) lives.
  std::string_view detail;
};

struct VELORA_EXPORT LayoutResult {
  // Set when the tree or the size was refused; nothing is laid out then.
  std::optional<std::string> error;
  std::vector<Element> elements;
  std::optional<std::string> widgetURL;  // from the outermost widgetURL()
  std::vector<LinkRegion> links;         // from Link(), in tree order
  // The characters the elements' `detail` views point into, shared by copies of the result.
  std::shared_ptr<const std::string> details;

  // The first element with that id, or null.
  const Element* find(std::string_view id) const;
  // Its frame; none when no element has that id.
  std::optional<imaging::Rect> frame(std::string_view id) const;
  // The laid-out tree as indented text, one view a line.
  std::string dump() const;
};

// Lays `root` out in `size` points. Never throws; a size that is not positive and finite, or
// a tree too big to lay out (see views/layout/Passes.h), gives an `error` and no elements.
VELORA_EXPORT LayoutResult layout(const AnyView& root, imaging::Size size);

}  // namespace views
