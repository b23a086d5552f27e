/*
 * Builds the immutable node tree behind AnyView. Each modifier makes one new node with the current
 * node as its child, so the last modifier written is the outermost node and earlier views stay
 * valid and unchanged. Style modifiers go through styled() and the others through wrap(); neither
 * copies the subtree, which is shared by pointer. Arguments that cannot be used are replaced here,
 * before they enter the tree.
 */
#include "views/AnyView.h"

#include <cmath>

namespace views {
namespace {
// One node serves all empty views; the static is initialised once even when threads race to it.
NodePtr emptyNode() {
  static const NodePtr empty = std::make_shared<const Node>(node::Empty{}, nullptr);
  return empty;
}

// Each call sets one field in a fresh TextStyle, so font(f).lineLimit(2) gives two nested style
// nodes with the line limit outside.
template <class Set>
AnyView styled(const AnyView& view, Set set) {
  TextStyle style;
  set(style);
  return AnyView(std::make_shared<const Node>(node::Style{std::move(style)}, view.node()));
}
}  // namespace

AnyView::AnyView() : node_(emptyNode()) {}
// A null node becomes the empty node, so wrap() always has a child to point to.
AnyView::AnyView(NodePtr node) : node_(node ? std::move(node) : emptyNode()) {}
AnyView::AnyView(const std::optional<AnyView>& view) : node_(view ? view->node() : emptyNode()) {}

AnyView AnyView::wrap(Node::Payload payload) const {
  return AnyView(std::make_shared<const Node>(std::move(payload), node_));
}

AnyView AnyView::font(Font font) const {
  // Capturing by reference is enough because styled() runs the lambda before it returns.
  return styled(*this, [&](TextStyle& s) { s.font = std::move(font); });
}
AnyView AnyView::fontWeight(FontWeight weight) const {
  return styled(*this, [&](TextStyle& s) { s.weight = weight; });
}
AnyView AnyView::foregroundColor(Color color) const {
  return styled(*this, [&](TextStyle& s) { s.foreground = color; });
}
AnyView AnyView::multilineTextAlignment(TextAlignment alignment) const {
  return styled(*this, [&](TextStyle& s) { s.alignment = alignment; });
}
AnyView AnyView::lineLimit(int lines) const {
  return styled(*this, [&](TextStyle& s) { s.lineLimit = lines; });
}
AnyView AnyView::minimumScaleFactor(double factor) const {
  return styled(*this, [&](TextStyle& s) { s.minimumScaleFactor = factor; });
}
AnyView AnyView::textCase(TextCase textCase) const {
  return styled(*this, [&](TextStyle& s) { s.textCase = textCase; });
}

AnyView AnyView::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
  return wrap(node::FixedFrame{width, height, alignment});
}

AnyView AnyView::frame(std::optional<double> minWidth, std::optional<double> idealWidth, std::optional<double> maxWidth,
                       std::optional<double> minHeight, std::optional<double> idealHeight,
                       std::optional<double> maxHeight, Alignment alignment) const {
  return wrap(node::FlexibleFrame{minWidth, idealWidth, maxWidth, minHeight, idealHeight, maxHeight, alignment});
}

AnyView AnyView::frame(const FrameBounds& b) const {
  // Six of these arguments share a type, so a swapped pair would still compile; keep them in the
  // order of the overload above.
  return frame(b.minWidth, b.idealWidth, b.maxWidth, b.minHeight, b.idealHeight, b.maxHeight, b.alignment);
}

AnyView AnyView::padding(EdgeSet edges, std::optional<double> length) const {
  double amount = length.value_or(kDefaultPadding);
  // NaN is caught too. Negative lengths pass through, and the padding node is added even when the
  // amount is 0.
  if (!std::isfinite(amount)) amount = 0;  // an infinite inset has no meaning; ignored
  return wrap(node::Padding{edges, amount});
}

AnyView AnyView::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
  // Zero, negative, infinite and NaN ratios are dropped, while 1.5 is kept.
  if (ratio && !(std::isfinite(*ratio) && *ratio > 0)) ratio.reset();  // unusable: the view's own
  return wrap(node::AspectRatio{ratio, mode});
}

AnyView AnyView::background(Color color, EdgeSet ignoresSafeAreaEdges) const {
  return wrap(node::Background{color, ignoresSafeAreaEdges});
}
AnyView AnyView::clipped(bool antialiased) const { return wrap(node::Clip{antialiased}); }
AnyView AnyView::maskContainerRelativeShape() const { return wrap(node::ContainerRelativeMask{}); }
AnyView AnyView::shadow(Color color, double radius, double x, double y) const {
  return wrap(node::Shadow{color, radius, x, y});
}
AnyView AnyView::ignoresSafeArea(EdgeSet edges) const { return wrap(node::IgnoresSafeArea{edges}); }
AnyView AnyView::widgetURL(std::optional<std::string> url) const { return wrap(node::WidgetURL{std::move(url)}); }
AnyView AnyView::containerBackground(ContainerBackgroundPlacement, Alignment alignment, AnyView content) const {
  // The content hangs in the payload, beside the tree, while this view remains the node's child.
  return wrap(node::ContainerBackground{content.node(), alignment});
}
AnyView AnyView::id(std::string identifier) const { return wrap(node::Identifier{std::move(identifier)}); }

}  // namespace views
