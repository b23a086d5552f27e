#pragma once
// The view tree as plain values. A Node is immutable once built and shared between every
// AnyView that holds it, so copying a view is a pointer copy. A modifier node wraps the node
// it modifies (`child`): the tree reads outside-in, the last modifier written on top.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "views/Color.h"
#include "views/Font.h"
#include "views/Geometry.h"

namespace views {

struct Node;
using NodePtr = std::shared_ptr<const Node>;
class AnyView;

// Text attributes that flow down to every text (and symbol) below the modifier that sets
// them; a setting nearer the text wins.
struct TextStyle {
  std::optional<Font> font = std::nullopt;
  std::optional<FontWeight> weight = std::nullopt;
  std::optional<Color> foreground = std::nullopt;
  std::optional<TextAlignment> alignment = std::nullopt;
  std::optional<int> lineLimit = std::nullopt;
  std::optional<double> minimumScaleFactor = std::nullopt;
  std::optional<TextCase> textCase = std::nullopt;
};

enum class SystemSymbol { photoFill, playRectangleFill };

namespace node {
struct Empty {};
struct Text {
  std::string text;
};
struct Image {
  // Nothing (an unknown symbol name), an asset name looked up when laid out, a platform
  // image, or a symbol.
  std::variant<std::monostate, std::string, imaging::Image, SystemSymbol> source;
  bool resizable = false;
  EdgeInsets capInsets{};  // points of the image; only for resizable images
};
struct Fill {
  Color color;
};
struct Spacer {
  std::optional<double> minLength;
};
struct Divider {};
enum class Axis { horizontal, vertical, depth };
struct Stack {
  Axis axis;
  Alignment alignment;
  std::optional<double> spacing;
  mutable std::vector<NodePtr> children;  // mutable only so that ~Node can release them
};
// Children made on demand when laid out: body(i) for i in [lower, upper).
struct ForEach {
  int lower = 0;
  int upper = 0;
  std::function<AnyView(int)> body;
};
struct Label {
  NodePtr title;
  NodePtr icon;
};
struct Link {
  std::string url;
};
struct Style {
  TextStyle style;
};
struct FixedFrame {
  std::optional<double> width, height;
  Alignment alignment;
};
struct FlexibleFrame {
  std::optional<double> minWidth, idealWidth, maxWidth;
  std::optional<double> minHeight, idealHeight, maxHeight;
  Alignment alignment;
};
struct Padding {
  EdgeSet edges;
  double length;
};
struct AspectRatio {
  std::optional<double> ratio;
  ContentMode mode;
};
struct Background {
  Color color;
  EdgeSet ignoresSafeAreaEdges;
};
struct Clip {
  bool antialiased;
};
struct ContainerRelativeMask {};
struct Shadow {
  Color color;
  double radius, x, y;
};
struct IgnoresSafeArea {
  EdgeSet edges;
};
struct WidgetURL {
  std::optional<std::string> url;
};
struct ContainerBackground {
  NodePtr content;
  Alignment alignment;
};
struct Identifier {
  std::string id;
};
}  // namespace node

struct VELORA_EXPORT Node {
  using Payload =
      std::variant<node::Empty, node::Text, node::Image, node::Fill, node::Spacer, node::Divider, node::Stack,
                   node::ForEach, node::Label, node::Link, node::Style, node::FixedFrame, node::FlexibleFrame,
                   node::Padding, node::AspectRatio, node::Background, node::Clip, node::ContainerRelativeMask,
                   node::Shadow, node::IgnoresSafeArea, node::WidgetURL, node::ContainerBackground, node::Identifier>;
  Node(Payload payload_, NodePtr child_) : payload(std::move(payload_)), child(std::move(child_)) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Releases the views below one at a time, so that a tree nested however deep is freed
  // without deep recursion.
  ~Node();

  Payload payload;
  mutable NodePtr child;  // the modified view (modifiers, Link's label); null for leaves and stacks
};

}  // namespace views
