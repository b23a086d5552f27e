#pragma once
// AnyView: a view of any kind, by value. Every modifier returns a new view that wraps this
// one, so modifiers compose in the order they are written:
//   Text("x").font(Font::custom("AvenirNext-Bold", 16)).padding(Edge::top, 4).frame(...)
// Copies share the immutable tree; views may be built and read on any thread.
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "views/Node.h"

namespace views {

// The bounds of a flexible frame; a missing bound leaves that side to the child. Meant for
// designated initializers: frame({.maxWidth = infinity, .alignment = Alignment::leading()}).
struct VELORA_EXPORT FrameBounds {
  std::optional<double> minWidth = std::nullopt, idealWidth = std::nullopt, maxWidth = std::nullopt;
  std::optional<double> minHeight = std::nullopt, idealHeight = std::nullopt, maxHeight = std::nullopt;
  Alignment alignment = Alignment::center();
};

enum class ContainerBackgroundPlacement { widget };

class VELORA_EXPORT AnyView {
 public:
  // The empty view: draws nothing and takes no space in a stack.
  AnyView();
  explicit AnyView(NodePtr node);
  // An absent optional child is the empty view.
  AnyView(const std::optional<AnyView>& view);

  const NodePtr& node() const { return node_; }

  // Text style, for every text below.
  AnyView font(Font font) const;
  AnyView fontWeight(FontWeight weight) const;
  AnyView foregroundColor(Color color) const;
  AnyView multilineTextAlignment(TextAlignment alignment) const;
  AnyView lineLimit(int lines) const;
  AnyView minimumScaleFactor(double factor) const;
  AnyView textCase(TextCase textCase) const;

  // Layout.
  AnyView frame(std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt,
                Alignment alignment = Alignment::center()) const;
  AnyView frame(std::optional<double> minWidth, std::optional<double> idealWidth, std::optional<double> maxWidth,
                std::optional<double> minHeight, std::optional<double> idealHeight, std::optional<double> maxHeight,
                Alignment alignment = Alignment::center()) const;
  AnyView frame(const FrameBounds& bounds) const;
  // Insets the given edges by `length` (negative grows the view), or by kDefaultPadding.
  AnyView padding(EdgeSet edges = EdgeSet::all(), std::optional<double> length = std::nullopt) const;
  AnyView padding(double length) const { return padding(EdgeSet::all(), length); }
  // Sizes the view to `ratio` (width / height; none: the view's own ideal ratio) fitting in or
  // filling what it is offered.
  AnyView aspectRatio(std::optional<double> ratio, ContentMode mode) const;
  AnyView background(Color color, EdgeSet ignoresSafeAreaEdges = EdgeSet::all()) const;
  AnyView clipped(bool antialiased = true) const;
  // Masks with the widget container's rounded shape, concentric with its corners.
  AnyView maskContainerRelativeShape() const;
  AnyView shadow(Color color, double radius, double x = 0, double y = 0) const;
  // The widget container has no safe-area insets, so this changes no frame; it is kept for the
  // dump.
  AnyView ignoresSafeArea(EdgeSet edges = EdgeSet::all()) const;

  // Links: a tap anywhere on the widget opens `url` (none: no link).
  AnyView widgetURL(std::optional<std::string> url) const;
  // Replaces the host's default widget background with `content`, laid out over the whole
  // widget.
  AnyView containerBackground(ContainerBackgroundPlacement placement, Alignment alignment, AnyView content) const;

  // Names this view so that its frame can be looked up after layout.
  AnyView id(std::string identifier) const;

 protected:
  AnyView wrap(Node::Payload payload) const;
  NodePtr node_;
};

}  // namespace views
