#pragma once
// TextShaper: fits a text into a proposed size with Pango. The text wraps at word boundaries
// to the proposed width; if that takes more lines than its line limit or more height than
// proposed, the font shrinks (down to the minimum scale factor) until it fits; if it still
// does not fit, it is cut with an ellipsis after the last line that does.
// One shaper serves one layout pass on one thread; what it shapes lives as long as the
// results it hands out.
#include <memory>
#include <optional>
#include <string>

#include <pango/pango.h>

#include "views/Font.h"
#include "views/Geometry.h"

namespace views::text {

struct TextAttributes {
  Font font = Font::body();
  std::optional<FontWeight> weight;  // overrides the font's own weight
  std::optional<int> lineLimit;      // none: as many lines as fit
  double minimumScaleFactor = 1;
  TextAlignment alignment = TextAlignment::leading;
};

// One text fitted into one proposal, ready to draw at its frame's origin.
struct ShapedText {
  ShapedText() = default;
  ShapedText(const ShapedText&) = delete;
  ShapedText& operator=(const ShapedText&) = delete;
  ~ShapedText();

  PangoLayout* layout = nullptr;  // null for the empty text
  imaging::Size size;             // points
  double scale = 1;               // the font scale it was fitted at
  int lines = 0;
  bool truncated = false;
  double originX = 0;             // where the layout's origin sits left of the text's frame
  double originY = 0;
};

class TextShaper {
 public:
  TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;
  ~TextShaper();

  // `text` must be valid UTF-8.
  std::shared_ptr<const ShapedText> shape(const std::string& text, const TextAttributes& attributes,
                                          Proposal proposal);

 private:
  PangoContext* context_ = nullptr;
};

// The Pango description of a font at a scale (the caller frees it).
PangoFontDescription* describe(const Font& font, std::optional<FontWeight> weight, double scale);

}  // namespace views::text
