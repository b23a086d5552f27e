/*
 * Stores titles, colours and images in per-state maps and draws those that match the control's
 * current state. Getters and drawing share one lookup with a fallback to the normal entry, so they
 * agree. The image is painted first and the title over it, both within the full rect.
 */
#include "ui/Button.h"

#include "graphics/Surfaces.h"
#include "ui/ImageView.h"

namespace ui {
namespace {
template <class Map>
auto lookup(const Map& map, UIControlState state) -> const typename Map::mapped_type* {
  // Keys are whole bit masks: disabled plus selected (6) tries 6 and then 0, not 2 or 4. The
  // result points into the map, so it is good only until that entry is replaced or erased.
  if (auto it = map.find(state); it != map.end()) return &it->second;
  if (auto it = map.find(UIControlStateNormal); it != map.end()) return &it->second;
  return nullptr;
}
}  // namespace

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
  if (title)
    titles_[state] = std::move(*title);
  else
    titles_.erase(state);
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
  if (const auto* t = lookup(titles_, state)) return *t;
  return std::nullopt;
}

void UIButton::setTitleColor(UIColor color, UIControlState state) { colors_[state] = color; }

UIColor UIButton::titleColorForState(UIControlState state) const {
  if (const auto* c = lookup(colors_, state)) return *c;
  return UIColor::whiteColor();
}

void UIButton::setImage(imaging::Image image, UIControlState state) {
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
}

imaging::Image UIButton::imageForState(UIControlState state) const {
  if (const auto* i = lookup(images_, state)) return *i;
  return nullptr;
}

void UIButton::drawRect(cairo_t* cr, const CGRect& rect) {
  if (auto image = imageForState(state()); image && !image->isEmpty()) {
    if (graphics::Surface s = graphics::readingSurface(*image, graphics::Alpha::detect)) {
      drawImageSurface(cr, s.get(), image->pixelWidth(), image->pixelHeight(), rect, UIViewContentMode::scaleAspectFit);
    }
  }
  if (auto title = currentTitle())
    drawText(cr, *title, font_, titleColorForState(state()), NSTextAlignment::center, rect, 1);
}

}  // namespace ui
