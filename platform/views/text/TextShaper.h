#pragma once
// Fitting a text into a proposed size with Pango. The text wraps at word boundaries to the
// proposed width; if that takes more lines than its line limit, or more height than proposed,
// the font shrinks (down to the minimum scale factor) until it fits; if it still does not fit,
// it is cut with an ellipsis after the last line that does. A single line never shrinks for
// height: a text always shows at least one line.
// A TextBlock belongs to one text of one layout pass and is used on one thread at a time;
// it shapes under pangoLock() and keeps what it measured, so asking again for a width and
// scale already tried costs nothing. Its Pango layout is made only when a measurement is not
// already known (see MeasureCache) or when it is drawn, and goes with the block.
#include <pango/pango.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Owned.h"
#include "views/Font.h"
#include "views/Geometry.h"
#include "views/text/FontMap.h"

namespace views::text {

struct TextAttributes {
  Font font = Font::body();
  std::optional<FontWeight> weight;  // overrides the font's own weight
  std::optional<int> lineLimit;      // none: as many lines as fit
  double minimumScaleFactor = 1;
  TextAlignment alignment = TextAlignment::leading;
};

// How a block's layout is set up for one fitting: wrap width (Pango units, -1 for none), font
// scale, and the most lines shown before an ellipsis (0: no ellipsis).
struct Fitting {
  int width = -1;
  double scale = 1;
  int maxLines = 0;
  bool operator==(const Fitting&) const = default;
};

// One text fitted into one proposal.
struct ShapedText {
  Fitting fitting;
  imaging::Size size;  // points
  double scale = 1;    // the font scale it was fitted at
  int lines = 0;
  bool truncated = false;
  double originX = 0;  // where the layout's origin sits left of and above the text's frame
  double originY = 0;
};

class VELORA_EXPORT TextBlock {
 public:
  // `text` must be valid UTF-8.
  TextBlock(std::string text, TextAttributes attributes);
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  ~TextBlock();

  ShapedText fit(Proposal proposal);

  // The layout set up for `fitting`, to draw; null for the empty text.
  PangoLayout* layoutFor(const Fitting& fitting) REQUIRES(pangoLock());

 private:
  struct Measured {
    Fitting fitting;
    int lines = 0;
    bool ellipsized = false;
    PangoRectangle logical{};
    double height() const { return static_cast<double>(logical.height) / PANGO_SCALE; }
    double width() const { return static_cast<double>(logical.width) / PANGO_SCALE; }
  };
  const Measured& measure(const Fitting& fitting) REQUIRES(pangoLock());
  void makeLayout() REQUIRES(pangoLock());
  void configure(const Fitting& fitting) REQUIRES(pangoLock());
  ShapedText result(const Measured& m) const;

  std::string text_;
  TextAttributes attributes_;
  std::string style_;                      // font, weight and alignment, for the measure cache
  foundation::Owned<PangoLayout> layout_;  // made when first needed; released under pangoLock()
  std::optional<Fitting> configured_;
  std::vector<Measured> measured_;
};

// The Pango context every text is shaped in, with the font options that make a layout in
// points independent of the pixel scale it is drawn at. One for the process, so the fonts it
// loads (and their shaping tables) are loaded once. Use it only under pangoLock() too.
PangoContext* sharedContext() REQUIRES(pangoLock());

// The Pango description of a font at a scale (the caller frees it). Exported for the tests.
VELORA_EXPORT PangoFontDescription* describe(const Font& font, std::optional<FontWeight> weight, double scale);

}  // namespace views::text
