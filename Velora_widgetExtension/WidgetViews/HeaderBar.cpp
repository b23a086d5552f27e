/*
 * Builds the header bar and the message sentence as chains of modifiers, where each one wraps the
 * result of those before it, so their order matters. Text is looked up by key, and both functions
 * depend on their arguments alone.
 */
#include "WidgetViews/HeaderBar.h"

#include <optional>

#include "views/Elements.h"

using namespace views;

namespace {

// The 16 point font may shrink to 6.4 points (16 x 0.4) to fit a long title.
AnyView headerTitle(const std::string& titleKey) {
  return Text::localized(titleKey)
      .font(Font::custom("AvenirNext-Bold", 16))
      .multilineTextAlignment(TextAlignment::leading)
      .padding(Edge::top | Edge::leading)
      .padding(Edge::bottom, 4)
      .foregroundColor(Color::secondaryLabelColor())
      .lineLimit(3)
      .minimumScaleFactor(0.4)
      .frame(0, infinity, infinity, 50, 50, 50, Alignment::leading());
}

AnyView themeLogo() {
  return Image("logoTheme")
      .resizable()
      .aspectRatio(std::nullopt, ContentMode::fit)
      .padding(Edge::trailing)
      .frame(0, 42, 42, 0, 42, 42, Alignment::trailing())
      .clipped(false);
}

}  // namespace

AnyView headerBar(const std::string& titleKey) {
  // The shadow is added after the clipping, which would otherwise cut it off at the bar's edge.
  return HStack(VerticalAlignment::center, std::nullopt, {headerTitle(titleKey), themeLogo()})
      .padding(Edge::top, 4)
      .frame(0, infinity, infinity, 42, 42, 42, Alignment::leading())
      .background(Color::tertiarySystemGroupedBackgroundColor(), EdgeSet::all())
      .clipped(false)
      .shadow(Color::rgba(0, 0, 0, 0.1), 2, 0, 2);
}

// With a scale of 0.8 the text shrinks to 12.8 points at the least.
AnyView messageText(const std::string& key, double minimumScaleFactor, double idealHeight) {
  return Text::localized(key)
      .font(Font::custom("AvenirNext-Medium", 16))
      .multilineTextAlignment(TextAlignment::leading)
      .padding()
      .padding(Edge::bottom, 4)
      .foregroundColor(Color::labelColor())
      .lineLimit(5)
      .minimumScaleFactor(minimumScaleFactor)
      .frame(0, infinity, infinity, 50, idealHeight, infinity, Alignment::leading());
}
