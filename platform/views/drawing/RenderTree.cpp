// Laying out and drawing a view tree: the drawing library's part (views/Drawing.h).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/Color.h"
#include "graphics/Opacity.h"
#include "views/Drawing.h"
#include "views/layout/Passes.h"
#include "views/layout/Readback.h"
#include "views/render/Draw.h"
#include "views/render/Pixels.h"
#include "views/render/Symbols.h"

namespace views {

namespace {

// The largest target drawn, in pixels per side.
constexpr int kMaxPixels = 8192;

bool isAccessory(WidgetFamily f) {
  return f == WidgetFamily::accessoryRectangular || f == WidgetFamily::accessoryInline;
}

// True when `box`, an image, covers `cover` (points) with opaque pixels at `scale`. Only the
// source pixels that can reach the cover are read: those under it, plus the reach of the filter
// that scales them (two pixels each way, and one more per source pixel a target pixel spans
// when shrinking).
bool coversOpaquely(const engine::Box& box, const imaging::Rect& cover, double scale) {
  const imaging::Rect& f = box.frame;
  if (!box.image || !box.image->pixels() || !(f.width > 0 && f.height > 0)) return false;
  if (f.x > cover.x || f.y > cover.y || f.x + f.width < cover.x + cover.width ||
      f.y + f.height < cover.y + cover.height) {
    return false;
  }
  const imaging::PixelBuffer& pixels = *box.image->pixels();
  // Cut into parts, every pixel may be drawn somewhere.
  if (box.payload<node::Image>().capInsets != EdgeInsets()) {
    return graphics::isOpaque(pixels, 0, 0, pixels.width, pixels.height);
  }
  const double perPointX = pixels.width / f.width, perPointY = pixels.height / f.height;
  const double reachX = 2 + std::ceil(perPointX / scale), reachY = 2 + std::ceil(perPointY / scale);
  auto column = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(pixels.width))); };
  auto row = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(pixels.height))); };
  return graphics::isOpaque(pixels, column(std::floor((cover.x - f.x) * perPointX - reachX)),
                            row(std::floor((cover.y - f.y) * perPointY - reachY)),
                            column(std::ceil((cover.x + cover.width - f.x) * perPointX + reachX)),
                            row(std::ceil((cover.y + cover.height - f.y) * perPointY + reachY)));
}

// The first box of the tree that draws anything, found through the containers that draw
// nothing themselves; null when that is not plain (a clip, a mask, a shadow, ...).
const engine::Box* firstDrawn(const engine::Box* box) {
  using engine::Kind;
  while (box) {
    switch (box->kind) {
      case Kind::stack:
      case Kind::link:
      case Kind::fixedFrame:
      case Kind::flexibleFrame:
      case Kind::padding:
      case Kind::aspectRatio:
      case Kind::ignoresSafeArea:
      case Kind::widgetURL:
        box = box->children.empty() ? nullptr : box->children.front();
        break;
      default:
        return box;
    }
  }
  return nullptr;
}

RenderResult refused(std::string why, imaging::Image image = imaging::UIImage::empty()) {
  RenderResult r;
  r.image = std::move(image);
  r.dump = "error: " + why + "\n";
  return r;
}

RenderResult drawTree(const AnyView& root, const RenderRequest& request) {
  const imaging::Size size = request.size;
  const double scale = request.scale;
  if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0)) {
    return refused(fmt::format("cannot draw a widget of {} x {} points", size.width, size.height));
  }
  if (!(std::isfinite(scale) && scale > 0)) return refused(fmt::format("cannot draw at scale {}", scale));
  const double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
  if (pw > kMaxPixels || ph > kMaxPixels) {
    return refused(fmt::format("{} x {} points at scale {} is {} x {} pixels; at most {} a side is drawn", size.width,
                               size.height, scale, pw, ph, kMaxPixels));
  }
  const int width = static_cast<int>(pw), height = static_cast<int>(ph);

  // One target per render; Cairo draws straight into its bytes, in the platform's order
  // (see graphics/Surfaces.h).
  graphics::Canvas target(width, height);
  if (!target.isValid()) return refused("Cairo could not draw into the target");
  auto finish = [&]() { return imaging::UIImage::withPixels(target.share(), scale); };

  std::unique_ptr<engine::Tree> tree = engine::layoutTree(root, size);
  if (tree->error) return refused(*tree->error, finish());

  cairo_t* cr = target.state();
  cairo_scale(cr, scale, scale);

  paint::Canvas canvas;
  canvas.appearance = request.monochrome ? Appearance::dark : request.appearance;
  canvas.widget = size;
  canvas.cornerRadius = std::isfinite(request.cornerRadius) ? std::max(0.0, request.cornerRadius) : 0;

  // The container: its background (unless a photo hides it all), the tree, then the corners
  // outside its rounded outline cut away (cheaper than drawing everything through a rounded
  // clip). A photo drawn first onto the still clear target replaces its pixels instead of
  // blending with them: the same result, with less work.
  const engine::Box* first = firstDrawn(tree->root);
  const bool photoFirst = first && first->kind == engine::Kind::image;
  if (tree->containerBackground) {
    paint::draw(cr, canvas, *tree->containerBackground);
  } else if (!isAccessory(request.family) &&
             !(photoFirst && coversOpaquely(*first, {0, 0, width / scale, height / scale}, scale))) {
    graphics::setSourceColor(cr, Color::systemBackgroundColor().resolved(canvas.appearance));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);  // the target is clear: no blending needed
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  } else if (photoFirst && first->payload<node::Image>().capInsets == EdgeInsets()) {
    canvas.ontoClear = first;
  }
  if (tree->root) paint::draw(cr, canvas, *tree->root);
  target.editPixels([&](imaging::PixelBuffer& pixels) {
    paint::cutCorners(pixels, canvas.cornerRadius * scale);
    if (request.monochrome) paint::tintMonochrome(pixels);
  });

  LayoutResult laidOut = engine::readBack(*tree);
  RenderResult result;
  result.image = finish();
  result.widgetURL = laidOut.widgetURL;
  result.links = std::move(laidOut.links);
  result.dump = laidOut.dump();
  return result;
}

LayoutResult layOut(const AnyView& root, imaging::Size size) {
  return engine::readBack(*engine::layoutTree(root, size));
}

}  // namespace
}  // namespace views

extern "C" VELORA_EXPORT const views::detail::Drawing* velora_views_drawing() {
  static const views::detail::Drawing drawing{&views::layOut, &views::drawTree};
  return &drawing;
}
