/*
 * Builds the photo layout as two nested stacks: the caption lies over the photo, and the logo lies
 * over both. Small helpers style each piece, and body() decides which caption lines exist before
 * stacking them.
 */
#include "MainWidget/myPhotoSwiftUIView.h"

#include <optional>

#include "views/Elements.h"

using namespace views;

namespace {

Color captionShadow() { return Color::rgba(0, 0, 0, 0.4); }

AnyView photo(const imaging::Image& image) {
  // A null image is swapped for the empty one, so the view is always built from a real image
  // object.
  return Image(image ? image : imaging::UIImage::empty())
      .resizable()
      .aspectRatio(std::nullopt, ContentMode::fill)
      .frame(0, infinity, infinity, 0, infinity, infinity, Alignment::center());
}

// The title stays on one line and may shrink to 0.78 of its size, 14 to about 10.9 points, before
// it is cut off.
AnyView titleLine(const std::string& text) {
  return Text(text)
      .font(Font::custom("AvenirNext-Medium", 14))
      .foregroundColor(Color::white())
      .fontWeight(FontWeight::bold)
      .multilineTextAlignment(TextAlignment::leading)
      .padding(Edge::bottom, -3)
      .minimumScaleFactor(0.78)
      .lineLimit(1)
      .shadow(captionShadow(), 2, 1, 1)
      .textCase(TextCase::uppercase);
}

AnyView bodyLine(const std::string& text) {
  return Text(text)
      .font(Font::custom("AvenirNext-Medium", 12))
      .foregroundColor(Color::white())
      .fontWeight(FontWeight::medium)
      .multilineTextAlignment(TextAlignment::leading)
      .minimumScaleFactor(0.81)
      .lineLimit(1)
      .shadow(captionShadow(), 2, 1, 1);
}

// The padding comes before the frame, so it is taken out of the 44-point box and the logo itself
// is drawn smaller.
AnyView cornerLogo() {
  return Image("logoVelora")
      .resizable()
      .padding(Edge::top | Edge::trailing)
      .frame(0, 44, 44, 0, 44, 44, Alignment::topTrailing());
}

}  // namespace

AnyView myPhotoSwiftUIView::body() const {
  // A hidden line becomes an empty optional, not an empty text, so it adds no line to the caption.
  std::optional<AnyView> title = showTitle ? std::optional<AnyView>(titleLine(titleText)) : std::nullopt;
  std::optional<AnyView> line = showBody ? std::optional<AnyView>(bodyLine(bodyText)) : std::nullopt;
  AnyView caption = VStack(HorizontalAlignment::leading, std::nullopt, {AnyView(title), AnyView(line)})
                        .padding(Edge::leading | Edge::bottom | Edge::trailing, 9);
  AnyView inner = ZStack(Alignment::bottomLeading(), {photo(imageBg), caption});
  return ZStack(Alignment::topTrailing(), {inner, cornerLogo()});
}
