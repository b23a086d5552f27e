#include "views/render/Draw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "graphics/Color.h"
#include "graphics/Surfaces.h"
#include "views/render/Blur.h"
#include "views/render/Slices.h"
#include "views/render/Symbols.h"
#include "views/text/FontMap.h"

namespace views::paint {

using engine::Box;
using engine::Kind;

namespace {

void setColor(cairo_t* cr, const Canvas& canvas, const Color& color) {
  graphics::setSourceColor(cr, color.resolved(canvas.appearance));
}

void fillRect(cairo_t* cr, const imaging::Rect& r) {
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

bool visible(const imaging::Rect& r) { return r.width > 0 && r.height > 0; }

void drawChildren(cairo_t* cr, const Canvas& canvas, Box& box) {
  for (Box* c : box.children) draw(cr, canvas, *c);
}

void drawText(cairo_t* cr, const Canvas& canvas, Box& box) {
  if (!box.drawn || !box.block) return;
  setColor(cr, canvas, box.style->foreground.value_or(Color::labelColor()));
  foundation::MutexLock guard(text::pangoLock());
  PangoLayout* layout = box.block->layoutFor(box.drawn->fitting);
  if (!layout) return;
  cairo_move_to(cr, box.frame.x - box.drawn->originX, box.frame.y - box.drawn->originY);
  pango_cairo_show_layout(cr, layout);
}

void drawImage(cairo_t* cr, const Canvas& canvas, const Box& box) {
  if (!box.image || !visible(box.frame)) return;
  graphics::Surface surface = graphics::readingSurface(*box.image);
  if (!surface) return;
  const EdgeInsets& caps = box.payload<node::Image>().capInsets;
  if (caps != EdgeInsets()) {
    drawSlices(cr, surface.get(),
               slices(cr, box.image->pixelWidth(), box.image->pixelHeight(), box.image->scale(), caps, box.frame));
    return;
  }
  graphics::Pattern pattern = graphics::makeSurfacePattern(surface.get());
  if (!pattern) return;
  // Stretch the pixels over the frame; padding the edges keeps them opaque when filtered.
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, box.image->pixelWidth() / box.frame.width, box.image->pixelHeight() / box.frame.height);
  cairo_matrix_translate(&m, -box.frame.x, -box.frame.y);
  cairo_pattern_set_matrix(pattern.get(), &m);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern.get());
  if (&box == canvas.ontoClear) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  fillRect(cr, box.frame);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void drawSymbol(cairo_t* cr, const Canvas& canvas, const Box& box) {
  if (!visible(box.frame)) return;
  setColor(cr, canvas, box.style->foreground.value_or(Color::labelColor()));
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr);
  symbolPath(cr, std::get<SystemSymbol>(box.payload<node::Image>().source), box.frame);
  cairo_fill(cr);
  cairo_restore(cr);
}

void unite(imaging::Rect& r, const imaging::Rect& b) {
  if (!visible(b)) return;
  if (!visible(r)) {
    r = b;
    return;
  }
  double x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
  double x1 = std::max(r.x + r.width, b.x + b.width), y1 = std::max(r.y + r.height, b.y + b.height);
  r = {x0, y0, x1 - x0, y1 - y0};
}

// Everything the subtree draws lies inside the union of its frames.
imaging::Rect contentBounds(const Box& box) {
  imaging::Rect r = box.frame;
  for (const Box* c : box.children) unite(r, contentBounds(*c));
  return r;
}

// Where the subtree puts paint, tighter than its frames: a text by its glyphs' ink, a fill or
// an image by its frame, a container by what it holds. False when a nested shadow paints
// beyond that (callers then rely on the frames).
bool inkBounds(Box& box, imaging::Rect& r) {
  switch (box.kind) {
    case Kind::empty:
    case Kind::spacer:
      return true;
    case Kind::shadow:
      return false;
    case Kind::text: {
      if (!box.drawn || !box.block) return true;
      foundation::MutexLock guard(text::pangoLock());
      PangoLayout* layout = box.block->layoutFor(box.drawn->fitting);
      if (!layout) return true;
      PangoRectangle ink;
      pango_layout_get_extents(layout, &ink, nullptr);
      unite(r, {box.frame.x - box.drawn->originX + static_cast<double>(ink.x) / PANGO_SCALE,
                box.frame.y - box.drawn->originY + static_cast<double>(ink.y) / PANGO_SCALE,
                static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE});
      return true;
    }
    case Kind::image:
    case Kind::symbol:
    case Kind::fill:
    case Kind::divider:
    case Kind::background:
      unite(r, box.frame);
      break;
    default:
      break;
  }
  for (Box* c : box.children) {
    if (!inkBounds(*c, r)) return false;
  }
  return true;
}

bool drawsImages(const Box& box) {
  if (box.kind == Kind::image && box.image) return true;
  for (const Box* c : box.children) {
    if (drawsImages(*c)) return true;
  }
  return false;
}

// A shadow: the subtree is drawn into a layer, the layer's alpha is blurred, offset and
// painted in the shadow colour, then the layer itself goes on top.
void drawShadowed(cairo_t* cr, const Canvas& canvas, Box& box) {
  const auto& shadow = box.payload<node::Shadow>();
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const double deviceScale = std::hypot(ctm.xx, ctm.yx);
  const double sigma = std::max(0.0, shadow.radius) / 2 * deviceScale;
  // Two box passes of radius r spread paint by exactly 2r pixels; one more covers rounding.
  const double margin = (sigma >= 0.5 ? 2.0 * blurRadius(sigma) : 0.0) + 1;

  // The layer covers the content, grown by the blur and the offset, within the current clip.
  imaging::Rect content = contentBounds(box);
  double ux0 = content.x - std::max(0.0, shadow.x) - margin / deviceScale;
  double uy0 = content.y - std::max(0.0, shadow.y) - margin / deviceScale;
  double ux1 = content.x + content.width - std::min(0.0, shadow.x) + margin / deviceScale;
  double uy1 = content.y + content.height - std::min(0.0, shadow.y) + margin / deviceScale;
  cairo_user_to_device(cr, &ux0, &uy0);
  cairo_user_to_device(cr, &ux1, &uy1);
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  cairo_user_to_device(cr, &cx0, &cy0);
  cairo_user_to_device(cr, &cx1, &cy1);
  int x0 = static_cast<int>(std::floor(std::max(ux0, cx0))), y0 = static_cast<int>(std::floor(std::max(uy0, cy0)));
  int x1 = static_cast<int>(std::ceil(std::min(ux1, cx1))), y1 = static_cast<int>(std::ceil(std::min(uy1, cy1)));
  if (x1 <= x0 || y1 <= y0) return;

  // Beyond the blur's reach of the paint (`margin`; two more pixels cover antialiased edges)
  // the layer stays clear and its blur is zero: the layer only needs to cover the paint so
  // grown. Texts are much shorter in ink than in frame.
  imaging::Rect ink;
  bool inkKnown = true;
  for (Box* c : box.children) inkKnown = inkKnown && inkBounds(*c, ink);
  if (inkKnown) {
    if (!visible(ink)) {
      drawChildren(cr, canvas, box);
      return;
    }
    double ix0 = ink.x, iy0 = ink.y, ix1 = ink.x + ink.width, iy1 = ink.y + ink.height;
    cairo_user_to_device(cr, &ix0, &iy0);
    cairo_user_to_device(cr, &ix1, &iy1);
    const double reach = margin + 2;
    x0 = std::max(x0, static_cast<int>(std::floor(std::min(ix0, ix1) - reach)));
    y0 = std::max(y0, static_cast<int>(std::floor(std::min(iy0, iy1) - reach)));
    x1 = std::min(x1, static_cast<int>(std::ceil(std::max(ix0, ix1) + reach)));
    y1 = std::min(y1, static_cast<int>(std::ceil(std::max(iy0, iy1) + reach)));
    if (x1 <= x0 || y1 <= y0) {
      drawChildren(cr, canvas, box);
      return;
    }
  }

  const int w = x1 - x0, h = y1 - y0;
  cairo_matrix_t shifted = ctm;
  shifted.x0 -= x0;
  shifted.y0 -= y0;
  // Subtrees without images are cheap to draw twice: once for their alpha alone, once onto
  // the target. Others are drawn once into a layer that is then composited.
  const bool twice = !drawsImages(box);
  graphics::Surface layer = twice ? nullptr : graphics::makeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
  graphics::Surface mask = graphics::makeImageSurface(CAIRO_FORMAT_A8, w, h);
  graphics::Context sub = mask && (twice || layer) ? graphics::makeContext(layer ? layer.get() : mask.get()) : nullptr;
  if (!sub) {
    drawChildren(cr, canvas, box);
    return;
  }
  cairo_set_matrix(sub.get(), &shifted);
  drawChildren(sub.get(), canvas, box);
  sub.reset();

  cairo_surface_flush(mask.get());
  unsigned char* alpha = cairo_image_surface_get_data(mask.get());
  const int alphaStride = cairo_image_surface_get_stride(mask.get());
  if (layer) {
    cairo_surface_flush(layer.get());
    const unsigned char* from = cairo_image_surface_get_data(layer.get());
    const int fromStride = cairo_image_surface_get_stride(layer.get());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) alpha[y * alphaStride + x] = from[y * fromStride + x * 4 + 3];
    }
  }
  blurAlpha(alpha, w, h, alphaStride, sigma);
  cairo_surface_mark_dirty(mask.get());

  // An unscaled A8 mask under a solid colour: Cairo's fast path.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  setColor(cr, canvas, shadow.color);
  cairo_mask_surface(cr, mask.get(), x0 + shadow.x * deviceScale, y0 + shadow.y * deviceScale);
  if (layer) {
    cairo_set_source_surface(cr, layer.get(), x0, y0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  if (!layer) drawChildren(cr, canvas, box);
}

}  // namespace

double containerRelativeRadius(const Canvas& canvas, const imaging::Rect& f) {
  double inset = std::min({f.x, f.y, canvas.widget.width - (f.x + f.width), canvas.widget.height - (f.y + f.height)});
  return std::max(0.0, canvas.cornerRadius - std::max(0.0, inset));
}

void draw(cairo_t* cr, const Canvas& canvas, Box& box) {
  switch (box.kind) {
    case Kind::empty:
    case Kind::spacer:
      return;
    case Kind::text:
      drawText(cr, canvas, box);
      return;
    case Kind::image:
      drawImage(cr, canvas, box);
      return;
    case Kind::symbol:
      drawSymbol(cr, canvas, box);
      return;
    case Kind::fill:
      setColor(cr, canvas, box.payload<node::Fill>().color);
      fillRect(cr, box.frame);
      return;
    case Kind::divider:
      setColor(cr, canvas, Color::separatorColor());
      fillRect(cr, box.frame);
      return;
    case Kind::background:
      // The widget has no safe-area insets: a background under the safe area is the frame.
      setColor(cr, canvas, box.payload<node::Background>().color);
      fillRect(cr, box.frame);
      drawChildren(cr, canvas, box);
      return;
    case Kind::clip: {
      cairo_save(cr);
      if (!box.payload<node::Clip>().antialiased) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_rectangle(cr, box.frame.x, box.frame.y, box.frame.width, box.frame.height);
      cairo_clip(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      drawChildren(cr, canvas, box);
      cairo_restore(cr);
      return;
    }
    case Kind::mask: {
      cairo_save(cr);
      cairo_new_path(cr);
      roundedRectangle(cr, box.frame, containerRelativeRadius(canvas, box.frame));
      cairo_clip(cr);
      drawChildren(cr, canvas, box);
      cairo_restore(cr);
      return;
    }
    case Kind::shadow:
      drawShadowed(cr, canvas, box);
      return;
    default:
      drawChildren(cr, canvas, box);
      return;
  }
}

}  // namespace views::paint
