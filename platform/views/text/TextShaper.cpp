#include "views/text/TextShaper.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <pango/pangocairo.h>

#include "views/text/FontMap.h"

namespace views::text {

namespace {

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin: return PANGO_WEIGHT_THIN;
    case FontWeight::light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold: return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy: return PANGO_WEIGHT_HEAVY;
    case FontWeight::black: return PANGO_WEIGHT_ULTRAHEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

std::optional<double> finite(std::optional<double> v) {
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

int toPango(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

// The shaping state of one attempt.
struct Attempt {
  int lines = 0;
  PangoRectangle logical{};
  double height() const { return static_cast<double>(logical.height) / PANGO_SCALE; }
};

}  // namespace

ShapedText::~ShapedText() {
  if (layout) g_object_unref(layout);
}

PangoFontDescription* describe(const Font& font, std::optional<FontWeight> weight, double scale) {
  PangoFontDescription* d = pango_font_description_new();
  // A named face the system lacks falls back to the stand-in face rather than to whatever the
  // system's default is.
  std::string family;
  if (!font.isSystem()) {
    family = font.name + ",Inter";
  } else {
    switch (font.design) {
      case FontDesign::monospaced: family = "DejaVu Sans Mono,monospace"; break;
      case FontDesign::serif: family = "DejaVu Serif,serif"; break;
      default: family = "Inter"; break;
    }
  }
  pango_font_description_set_family(d, family.c_str());
  std::optional<FontWeight> w = weight ? weight : font.weight;
  pango_font_description_set_weight(d, w ? pangoWeight(*w) : PANGO_WEIGHT_NORMAL);
  double size = std::clamp(font.size * scale, 0.1, 2000.0);
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

TextShaper::TextShaper() {
  std::lock_guard guard(pangoLock());
  context_ = pango_font_map_create_context(fontMap());
  // Layout in points must not depend on the pixel scale it is drawn at.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
}

TextShaper::~TextShaper() {
  std::lock_guard guard(pangoLock());
  if (context_) g_object_unref(context_);
}

std::shared_ptr<const ShapedText> TextShaper::shape(const std::string& text, const TextAttributes& a,
                                                    Proposal proposal) {
  auto out = std::make_shared<ShapedText>();
  if (text.empty()) return out;

  std::lock_guard guard(pangoLock());
  PangoLayout* layout = pango_layout_new(context_);
  out->layout = layout;
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, a.alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                     : a.alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);

  const std::optional<double> width = finite(proposal.width);
  const std::optional<double> height = finite(proposal.height);
  const double minScale = std::clamp(a.minimumScaleFactor, 0.01, 1.0);
  const int lineLimit = a.lineLimit && *a.lineLimit > 0 ? *a.lineLimit : 0;

  auto setScale = [&](double s) {
    PangoFontDescription* d = describe(a.font, a.weight, s);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
  };
  auto attempt = [&](double s) {
    setScale(s);
    Attempt t;
    t.lines = pango_layout_get_line_count(layout);
    pango_layout_get_extents(layout, nullptr, &t.logical);
    return t;
  };
  auto fits = [&](const Attempt& t) {
    if (lineLimit && t.lines > lineLimit) return false;
    if (height && t.lines > 1 && t.height() > *height + 1e-6) return false;
    if (height && t.lines == 1 && t.height() > *height + 1e-6 && minScale < 1) return false;
    return true;
  };

  // Nothing fits into no width: the text keeps one line's height and no width.
  if (width && *width <= 0) {
    pango_layout_set_width(layout, 0);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -1);
    Attempt t = attempt(minScale);
    out->scale = minScale;
    out->lines = 1;
    out->truncated = true;
    out->size = {0, t.height() / std::max(1, t.lines)};
    return out;
  }

  pango_layout_set_width(layout, width ? toPango(*width) : -1);
  double chosen = 1;
  Attempt best = attempt(1);
  if (!fits(best)) {
    Attempt smallest = minScale < 1 ? attempt(minScale) : best;
    if (minScale < 1 && fits(smallest)) {
      // Shrink: the largest scale that fits, found by bisection between one that fits and
      // one that does not.
      double lo = minScale, hi = 1;
      best = smallest;
      for (int i = 0; i < 7 && hi - lo > 0.005; ++i) {
        double mid = (lo + hi) / 2;
        Attempt t = attempt(mid);
        if (fits(t)) {
          lo = mid;
          best = t;
        } else {
          hi = mid;
        }
      }
      chosen = lo;
    } else {
      // Truncate at the smallest scale after the last line that fits.
      chosen = minScale;
      double lineHeight = smallest.height() / std::max(1, smallest.lines);
      int lines = lineLimit ? lineLimit : smallest.lines;
      if (height && lineHeight > 0) lines = std::min(lines, static_cast<int>(std::floor(*height / lineHeight + 1e-6)));
      lines = std::max(1, lines);
      if (!width) pango_layout_set_width(layout, smallest.logical.width);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      pango_layout_set_height(layout, -lines);
      best = attempt(chosen);
      out->truncated = pango_layout_is_ellipsized(layout);
    }
  }
  setScale(chosen);  // the layout keeps the last attempt's font; make it the chosen one
  pango_layout_get_extents(layout, nullptr, &best.logical);
  best.lines = pango_layout_get_line_count(layout);
  out->scale = chosen;
  out->lines = best.lines;
  out->size = {static_cast<double>(best.logical.width) / PANGO_SCALE, best.height()};
  if (width) out->size.width = std::min(out->size.width, *width);
  out->originX = static_cast<double>(best.logical.x) / PANGO_SCALE;
  out->originY = static_cast<double>(best.logical.y) / PANGO_SCALE;
  return out;
}

}  // namespace views::text
