/*
 * Turns the toolkit's view functions into immutable nodes wrapped in AnyView. Content without a
 * modified view becomes a leaf whose payload holds everything, including a stack's children; a
 * link instead hangs its label below itself as the node's child. Nothing is measured or drawn
 * here.
 */
#include "views/Elements.h"

#include "foundation/Bundle.h"

namespace views {
namespace {
AnyView leaf(Node::Payload payload) { return AnyView(std::make_shared<const Node>(std::move(payload), nullptr)); }

// Keeps the order of the views and shares their nodes, so the subtrees are not copied.
std::vector<NodePtr> nodes(const std::vector<AnyView>& views) {
  std::vector<NodePtr> out;
  out.reserve(views.size());
  for (const auto& v : views) out.push_back(v.node());
  return out;
}
}  // namespace

Text::Text(std::string verbatim) : AnyView(leaf(node::Text{std::move(verbatim)})) {}
Text Text::localized(const std::string& key) { return Text(foundation::NSLocalizedString(key)); }

// The base is built before image_, so leaf() gets its copy before the parameter is moved from.
// image_ repeats the payload so that resizable() can start from it.
Image::Image(node::Image image) : AnyView(leaf(image)), image_(std::move(image)) {}
Image::Image(std::string assetName) : Image(node::Image{std::move(assetName), false}) {}
Image::Image(imaging::Image image) : Image(node::Image{std::move(image), false}) {}

Image Image::system(const std::string& systemName) {
  if (systemName == "photo.fill") return Image(node::Image{SystemSymbol::photoFill, false});
  if (systemName == "play.rectangle.fill") return Image(node::Image{SystemSymbol::playRectangleFill, false});
  // An unknown name still gives an image node, with an empty source, so modifiers apply to it as
  // usual.
  return Image(node::Image{std::monostate{}, false});
}

Image Image::resizable(EdgeInsets capInsets) const {
  // The built node is const and may be shared, so the change goes into a copy and a new node; the
  // image this was called on stays as it was.
  node::Image copy = image_;
  copy.resizable = true;
  copy.capInsets = capInsets;
  return Image(std::move(copy));
}

AnyView ColorFill(Color color) { return leaf(node::Fill{color}); }
AnyView EmptyView() { return AnyView(); }

AnyView VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> children) {
  // Only the horizontal part comes from the caller; the vertical part lies along the stack's own
  // axis and is filled with center. HStack mirrors this.
  Alignment a{alignment, VerticalAlignment::center};
  return leaf(node::Stack{node::Axis::vertical, a, spacing, nodes(children)});
}

AnyView HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> children) {
  Alignment a{HorizontalAlignment::center, alignment};
  return leaf(node::Stack{node::Axis::horizontal, a, spacing, nodes(children)});
}

AnyView ZStack(Alignment alignment, std::vector<AnyView> children) {
  return leaf(node::Stack{node::Axis::depth, alignment, std::nullopt, nodes(children)});
}

AnyView ForEach(int lower, int upper, std::function<AnyView(int)> body) {
  // Stores the range and the function without calling it, so whatever body captures must stay
  // valid until layout.
  return leaf(node::ForEach{lower, upper, std::move(body)});
}

AnyView Spacer(std::optional<double> minLength) { return leaf(node::Spacer{minLength}); }
AnyView Divider() { return leaf(node::Divider{}); }

AnyView Label(AnyView title, AnyView icon) { return leaf(node::Label{title.node(), icon.node()}); }
AnyView Label(const std::string& verbatimTitle, const std::string& imageName) {
  return Label(Text(verbatimTitle), Image(imageName));
}

AnyView Link(std::string url, AnyView label) {
  return AnyView(std::make_shared<const Node>(node::Link{std::move(url)}, label.node()));
}

}  // namespace views
