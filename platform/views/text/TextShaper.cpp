/*
 * Finds the scale, wrap width and line count at which a text fits a proposal, and keeps a Pango
 * layout that can be set up the same way again for drawing. Fitting tries the natural lines first,
 * then shrinking or wrapping, and cuts with an ellipsis last; a measurement comes from the block's
 * own list, else the process-wide cache, else from shaping. The chosen fitting travels in the
 * result and comes back when the layout is requested for drawing. All of this runs under Pango's
 * lock, which fitting and destruction take themselves and the drawing caller must already hold.
 */
#include "views/text/TextShaper.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/Surfaces.h"
#include "views/text/FontMap.h"
#include "views/text/MeasureCache.h"

namespace views::text {

namespace {

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
      return PANGO_WEIGHT_THIN;
    case FontWeight::light:
      return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
      return PANGO_WEIGHT_HEAVY;
    case FontWeight::black:
      return PANGO_WEIGHT_ULTRAHEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

// An infinite or NaN proposal counts as no limit in that direction.
std::optional<double> finite(std::optional<double> v) {
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

// Rounds down so the wrap width never exceeds the proposal: 10.5 points become 10752 units. The
// lower bound keeps a negative width from reading as -1, no wrapping; the upper one keeps the
// value within an int.
int toPango(double points) { return static_cast<int>(std::clamp(std::floor(points * PANGO_SCALE), 0.0, 1e9)); }

}  // namespace

// The caller frees the description. An explicit weight wins over the font's own, and with neither
// the weight is normal.
PangoFontDescription* describe(const Font& font, std::optional<FontWeight> weight, double scale) {
  PangoFontDescription* d = pango_font_description_new();
  // A named face the system lacks falls back to the stand-in face rather than to whatever the
  // system's default is.
  std::string family;
  if (!font.isSystem()) {
    family = font.name + ",Inter";
  } else {
    switch (font.design) {
      case FontDesign::monospaced:
        family = "DejaVu Sans Mono,monospace";
        break;
      case FontDesign::serif:
        family = "DejaVu Serif,serif";
        break;
      case FontDesign::rounded:
        family = "ui-rounded,Inter";  // see resources/fonts/fonts.conf
        break;
      default:
        family = "Inter";
        break;
    }
  }
  pango_font_description_set_family(d, family.c_str());
  std::optional<FontWeight> w = weight ? weight : font.weight;
  pango_font_description_set_weight(d, w ? pangoWeight(*w) : PANGO_WEIGHT_NORMAL);
  double size = std::clamp(font.size * scale, 0.1, 2000.0);
  // An absolute size bypasses the context's resolution: 12 points at scale 0.5 are 6144 units
  // whatever the DPI.
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

PangoContext* sharedContext() {
  static PangoContext* const context = [] {
    PangoContext* c = pango_font_map_create_context(fontMap());
    graphics::FontOptions options = graphics::textOptions();
    // Hinting and rounding to whole pixels would make widths jump as the scale changes; fitting
    // relies on them growing in proportion to it.
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, options.get());
    pango_context_set_round_glyph_positions(c, FALSE);
    return c;
  }();
  return context;
}

TextBlock::TextBlock(std::string text, TextAttributes attributes)
    : text_(std::move(text)), attributes_(std::move(attributes)) {
  // Part of the process-wide cache key, so it must name whatever changes the measured numbers. The
  // line limit and minimum scale stay out because they only decide which fittings are tried.
  style_ = attributes_.font.description() + "/" + (attributes_.weight ? weightName(*attributes_.weight) : "-") + "/" +
           std::to_string(static_cast<int>(attributes_.alignment));
}

void TextBlock::makeLayout() {
  // An empty text never gets a layout, so code that goes on to use one needs text that is not
  // empty.
  if (layout_ || text_.empty()) return;
  layout_ = foundation::Owned<PangoLayout>::adopt(pango_layout_new(sharedContext()));
  pango_layout_set_text(layout_.get(), text_.c_str(), static_cast<int>(text_.size()));
  pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
  const TextAlignment a = attributes_.alignment;
  pango_layout_set_alignment(layout_.get(), a == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                            : a == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
}

TextBlock::~TextBlock() {
  if (!layout_) return;
  // Reset by hand inside the guard; left to the member's destructor, the layout would be released
  // after the lock.
  foundation::MutexLock guard(pangoLock());
  layout_.reset();
}

void TextBlock::configure(const Fitting& f) {
  if (configured_ == f) return;
  // The font depends on the fitting only through its scale, so a new width or line count keeps the
  // description.
  if (!configured_ || configured_->scale != f.scale) {
    PangoFontDescription* d = describe(attributes_.font, attributes_.weight, f.scale);
    pango_layout_set_font_description(layout_.get(), d);
    pango_font_description_free(d);
  }
  pango_layout_set_width(layout_.get(), f.width);
  pango_layout_set_ellipsize(layout_.get(), f.maxLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // Pango reads a negative height as a number of lines, so three lines become -3.
  pango_layout_set_height(layout_.get(), f.maxLines > 0 ? -f.maxLines : -1);
  configured_ = f;
}

// Needs the lock and a text that is not empty. A cache hit leaves the layout unmade or set up for
// another fitting, so the layout's state says nothing about the last measurement. Callers finish
// with the returned reference before measuring again.
const TextBlock::Measured& TextBlock::measure(const Fitting& f) {
  for (const Measured& m : measured_) {
    if (m.fitting == f) return m;
  }
  Measured m;
  m.fitting = f;
  if (auto known = measureCache().find(text_, style_, f)) {
    m.lines = known->lines;
    m.ellipsized = known->ellipsized;
    m.logical = known->logical;
  } else {
    makeLayout();
    configure(f);
    m.lines = pango_layout_get_line_count(layout_.get());
    m.ellipsized = f.maxLines > 0 && pango_layout_is_ellipsized(layout_.get());
    pango_layout_get_extents(layout_.get(), nullptr, &m.logical);
    measureCache().insert(text_, style_, f, {m.lines, m.ellipsized, m.logical});
  }
  measured_.push_back(m);
  return measured_.back();
}

// The block keeps ownership, and the setup lasts until another fitting is configured. Null for an
// empty text.
PangoLayout* TextBlock::layoutFor(const Fitting& f) {
  makeLayout();
  if (!layout_) return nullptr;
  configure(f);
  return layout_.get();
}

ShapedText TextBlock::result(const Measured& m) const {
  ShapedText out;
  out.fitting = m.fitting;
  out.scale = m.fitting.scale;
  out.lines = m.lines;
  out.truncated = m.ellipsized;
  out.size = {m.width(), m.height()};
  if (m.fitting.width >= 0)
    out.size.width = std::min(out.size.width, static_cast<double>(m.fitting.width) / PANGO_SCALE);
  // Centred or trailing lines start inside the wrap width: 60 points centred in 100 give an origin
  // of 20, which drawing subtracts to put the text at its frame's edge.
  out.originX = static_cast<double>(m.logical.x) / PANGO_SCALE;
  out.originY = static_cast<double>(m.logical.y) / PANGO_SCALE;
  return out;
}

ShapedText TextBlock::fit(Proposal proposal) {
  if (text_.empty()) return {};
  const std::optional<double> width = finite(proposal.width);
  const std::optional<double> height = finite(proposal.height);
  const double minScale = std::clamp(attributes_.minimumScaleFactor, 0.01, 1.0);
  const int lineLimit = attributes_.lineLimit && *attributes_.lineLimit > 0 ? *attributes_.lineLimit : 0;
  const double tolerance = 1e-6;

  foundation::MutexLock guard(pangoLock());
  auto fits = [&](const Measured& m) {
    if (lineLimit && m.lines > lineLimit) return false;
    if (width && m.width() > *width + tolerance) return false;
    // A single line is never refused for its height, so a proposal shorter than one line does not
    // shrink the text.
    if (height && m.lines > 1 && m.height() > *height + tolerance) return false;
    return true;
  };

  // Most texts fit on their natural lines; shaped once, with no wrap width, that answer
  // serves every proposal at least as wide.
  const Measured& natural = measure({-1, 1, 0});
  if (fits(natural)) return result(natural);

  // Nothing fits into no width: one line at the smallest scale, no width. Metrics scale with
  // the font (hinting is off), so this needs no shaping of its own.
  if (width && *width <= 0) {
    ShapedText out = result(natural);
    out.fitting = {0, minScale, 1};
    out.scale = minScale;
    out.lines = 1;
    out.truncated = true;
    out.size = {0, natural.height() / std::max(1, natural.lines) * minScale};
    return out;
  }

  // One line of a single paragraph shrinks in proportion to its width: start from the
  // proportional scale and step down until it fits.
  if (lineLimit == 1 && natural.lines == 1 && width) {
    // A text 200 points wide in 150 starts at 0.75 x 0.999, about 0.749, the small cut absorbing
    // rounding; if that is still too wide, the next try is about 0.734.
    double s = std::max(minScale, std::min(1.0, *width / std::max(natural.width(), tolerance)) * 0.999);
    for (int step = 0; step < 4; ++step) {
      const Measured& m = measure({-1, s, 0});
      if (fits(m)) return result(m);
      if (s <= minScale) break;
      s = std::max(minScale, s * 0.98);
    }
  } else {
    const int wrap = width ? toPango(*width) : -1;
    const Measured& wrapped = measure({wrap, 1, 0});
    if (fits(wrapped)) return result(wrapped);
    if (minScale < 1 && fits(measure({wrap, minScale, 0}))) {
      // The largest scale that fits, by bisection between one that fits and one that does not.
      double lo = minScale, hi = 1;
      // The lower bound always fits and the upper one does not. From 0.5 to 1, six halvings narrow
      // the gap to about 0.008.
      for (int i = 0; i < 6 && hi - lo > 0.01; ++i) {
        double mid = (lo + hi) / 2;
        if (fits(measure({wrap, mid, 0})))
          lo = mid;
        else
          hi = mid;
      }
      // This scale was measured on the way, so the block's own list answers.
      return result(measure({wrap, lo, 0}));
    }
  }

  // Cut at the smallest scale after the last line that fits.
  const Measured& smallest = measure({width ? toPango(*width) : -1, minScale, 0});
  double lineHeight = smallest.height() / std::max(1, smallest.lines);
  int lines = lineLimit ? std::min(lineLimit, smallest.lines) : smallest.lines;
  // With 16-point lines a height of 50 keeps three; the tolerance stops an exact 48 from rounding
  // down to two.
  if (height && lineHeight > 0) lines = std::min(lines, static_cast<int>(std::floor(*height / lineHeight + tolerance)));
  lines = std::max(1, lines);
  // Pango ellipsizes only within a set width, so without a proposed one the text's own width
  // stands in.
  int wrap = width ? toPango(*width) : smallest.logical.width;
  return result(measure({wrap, minScale, lines}));
}

}  // namespace views::text
