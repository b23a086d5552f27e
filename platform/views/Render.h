#pragma once
// Drawing a view tree into an image with Cairo and Pango, at any scale, and reading back where
// a tap leads. Safe to call from several threads at once (text shaping is serialised).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "views/AnyView.h"
#include "views/Environment.h"
#include "views/Layout.h"

namespace views {

struct RenderRequest {
  imaging::Size size;  // the widget's display size in points
  double scale = 3.0;  // pixels per point
  Appearance appearance = Appearance::light;
  WidgetFamily family = WidgetFamily::systemSmall;
  bool monochrome = false;  // accessory families
  double cornerRadius = 0;  // the container's corner radius in points (for ContainerRelativeShape and the outer clip)
};

struct RenderResult {
  imaging::Image image;                  // size*scale pixels
  std::optional<std::string> widgetURL;  // from widgetURL(); none means no link
  std::vector<LinkRegion> links;         // from Link(...)
  std::string dump;                      // the laid-out tree as indented text (frames, texts, links)
};

// Lays out and draws `root` (built with Environment{family, appearance}). Never throws; a bad
// request or a tree too big to lay out gives an "error: ..." line in `dump` and a blank image
// (transparent pixels when the size is usable, the empty image when it is not).
//  - The host's default widget background (systemBackgroundColor) is drawn under system
//    families unless the tree has a containerBackground; accessory families have none.
//  - Everything is clipped to the container: a rounded rectangle of `cornerRadius`.
//  - monochrome: dynamic colours take their dark value and every pixel becomes white with
//    its luminance as alpha, the way lock-screen widgets are tinted.
VELORA_EXPORT RenderResult render(const AnyView& root, const RenderRequest& request);

// The same, building the tree first with the request's family and appearance.
using ViewBuilder = std::function<AnyView(const Environment&)>;
VELORA_EXPORT RenderResult render(const ViewBuilder& body, const RenderRequest& request);

// The URL a tap at `point` (points) opens: the innermost Link containing it, else the
// widgetURL, else none. A point outside the widget opens nothing.
VELORA_EXPORT std::optional<std::string> urlAt(const RenderResult& result, imaging::Point point);

}  // namespace views
