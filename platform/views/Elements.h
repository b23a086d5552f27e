#pragma once
// The views the toolkit offers: texts, images, colours, stacks, spacers, dividers, repeated
// and conditional content, labels and links. Each is an AnyView, so modifiers apply to it.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "views/AnyView.h"

namespace views {

// Text shown as given.
class VELORA_EXPORT Text : public AnyView {
 public:
  explicit Text(std::string verbatim);
  explicit Text(const char* verbatim) : Text(std::string(verbatim ? verbatim : "")) {}
  // The main bundle's text for `key` (the key itself when it has none), looked up now.
  static Text localized(const std::string& key);
};

class VELORA_EXPORT Image : public AnyView {
 public:
  // A bundle image, looked up when laid out; a missing one draws nothing in its frame.
  explicit Image(std::string assetName);
  explicit Image(imaging::Image image);
  // "photo.fill" or "play.rectangle.fill", drawn in the foreground colour; any other name
  // draws nothing.
  static Image system(const std::string& systemName);
  // Stretches the image over whatever frame it is given (without: its own size). The parts
  // of the image within `capInsets` (points of the image) of its edges keep their size: the
  // corners as they are, the edges stretched along their side only, the middle both ways.
  // Where the frame is too small for both caps of a side, the two shrink alike. Negative or
  // non-finite insets count as zero; caps larger than the image shrink alike to fit it, and
  // caps that hold a whole side of the image, leaving nothing between them, stretch alike over
  // the frame.
  Image resizable(EdgeInsets capInsets = EdgeInsets()) const;

 private:
  explicit Image(node::Image image);
  node::Image image_;
};

// A colour filling all it is offered.
VELORA_EXPORT AnyView ColorFill(Color color);

VELORA_EXPORT AnyView EmptyView();
// Exactly one of the two branches.
inline AnyView ViewIf(bool condition, AnyView then, AnyView otherwise = AnyView()) {
  return condition ? then : otherwise;
}

VELORA_EXPORT AnyView VStack(HorizontalAlignment alignment, std::optional<double> spacing,
                             std::vector<AnyView> children);
VELORA_EXPORT AnyView HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> children);
VELORA_EXPORT AnyView ZStack(Alignment alignment, std::vector<AnyView> children);
inline AnyView VStack(std::vector<AnyView> children) {
  return VStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}
inline AnyView HStack(std::vector<AnyView> children) {
  return HStack(VerticalAlignment::center, std::nullopt, std::move(children));
}
inline AnyView ZStack(std::vector<AnyView> children) { return ZStack(Alignment::center(), std::move(children)); }

// body(i) for each i in [lower, upper), made when laid out; inside a stack the views are the
// stack's children. An empty or reversed range is nothing.
VELORA_EXPORT AnyView ForEach(int lower, int upper, std::function<AnyView(int)> body);

// Grows along its stack's axis, never shorter than minLength (default kDefaultSpacerLength).
VELORA_EXPORT AnyView Spacer(std::optional<double> minLength = std::nullopt);
// A thin line across its stack's axis.
VELORA_EXPORT AnyView Divider();

// An icon beside a title; a missing icon takes no space.
VELORA_EXPORT AnyView Label(AnyView title, AnyView icon);
VELORA_EXPORT AnyView Label(const std::string& verbatimTitle, const std::string& imageName);

// A tap inside `label`'s frame opens `url`.
VELORA_EXPORT AnyView Link(std::string url, AnyView label);

}  // namespace views
