/*
 * Passes drawing on to the implementation that detail::drawing() hands back, reporting its absence
 * as an "error: ..." dump, and resolves taps from a finished result alone.
 */
#include "views/Render.h"

#include "views/Drawing.h"

namespace views {

namespace {

RenderResult refused(std::string why) {
  RenderResult r;
  r.image = imaging::UIImage::empty();
  r.dump = "error: " + why + "\n";
  return r;
}

}  // namespace

RenderResult render(const AnyView& root, const RenderRequest& request) {
  auto drawing = detail::drawing();
  if (!drawing) return refused(drawing.error().message);
  return (*drawing)->render(root, request);
}

RenderResult render(const ViewBuilder& body, const RenderRequest& request) {
  // Calling an empty std::function would throw, so it is turned into an error result first.
  if (!body) return refused("no view to draw");
  Environment environment{request.family, request.appearance};
  return render(body(environment), request);
}

std::optional<std::string> urlAt(const RenderResult& result, imaging::Point point) {
  if (result.image && !result.image->isEmpty()) {
    imaging::Size s = result.image->size();
    // The far edges count as inside here, but link frames exclude theirs: at x = 100 in a
    // 100-point-wide widget, a link spanning 0 to 100 misses and widgetURL answers.
    if (point.x < 0 || point.y < 0 || point.x > s.width || point.y > s.height) return std::nullopt;
  }
  // Later links are inner (or drawn over earlier ones): the last one that contains the point.
  for (auto it = result.links.rbegin(); it != result.links.rend(); ++it) {
    const imaging::Rect& f = it->frame;
    if (point.x >= f.x && point.y >= f.y && point.x < f.x + f.width && point.y < f.y + f.height) return it->url;
  }
  return result.widgetURL;
}

}  // namespace views
