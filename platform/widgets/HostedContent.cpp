/*
 * Adapts a widget's view tree to the family it is drawn in. The inline family is rebuilt as a new
 * line from what one walk of the tree finds; other families keep their tree, padded where the
 * margin rule holds. The walk copies payloads only, so modifiers wrapped around the found image or
 * text do not carry over.
 */
#include "widgets/HostedContent.h"

#include <variant>

#include "views/Elements.h"
#include "widgets/SystemVersion.h"
#include "widgets/detail/HostedContent.h"

namespace widgets {
namespace {

using views::NodePtr;

// The inline line's face: the size of the strip's text on the platform's lock screen.
constexpr double kInlineTextSize = 15;
constexpr double kInlineImageSide = 16;

// An image with no source, an empty name or empty pixels does not count, so the walk goes on to a
// later one.
bool drawsSomething(const views::node::Image& image) {
  if (std::holds_alternative<std::monostate>(image.source)) return false;
  if (auto* name = std::get_if<std::string>(&image.source)) return !name->empty();
  if (auto* pixels = std::get_if<imaging::Image>(&image.source)) return *pixels && !(*pixels)->isEmpty();
  return true;
}

// What the walk keeps of the tree.
struct Found {
  NodePtr image;
  NodePtr text;
  // The outer optional says whether a widgetURL was met, the inner one is its value. An outer
  // widgetURL without a value therefore still hides those below it.
  std::optional<std::optional<std::string>> widgetURL;  // the outermost widgetURL, if any
  bool complete() const { return image && text && widgetURL; }
};

// Depth first, in drawing order, without recursion (trees may nest deep). A container
// background is not content: only the view it is attached to is walked.
void walk(const NodePtr& root, Found& found) {
  // Last in, first out: children A, B, C are pushed as C, B, A, so A and everything below it is
  // walked before B.
  std::vector<NodePtr> pending{root};
  while (!pending.empty() && !found.complete()) {
    NodePtr node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;
    const auto& payload = node->payload;
    if (auto* text = std::get_if<views::node::Text>(&payload)) {
      if (!found.text && !text->text.empty()) found.text = node;
    } else if (auto* image = std::get_if<views::node::Image>(&payload)) {
      if (!found.image && drawsSomething(*image)) found.image = node;
    } else if (auto* url = std::get_if<views::node::WidgetURL>(&payload)) {
      if (!found.widgetURL) found.widgetURL = url->url;
    } else if (auto* stack = std::get_if<views::node::Stack>(&payload)) {
      for (auto child = stack->children.rbegin(); child != stack->children.rend(); ++child) pending.push_back(*child);
    } else if (auto* each = std::get_if<views::node::ForEach>(&payload)) {
      // The upper bound is exclusive: 0 to 3 builds bodies 2, 1, 0 and visits 0 first. An empty
      // range adds nothing.
      if (each->body)
        for (int i = each->upper - 1; i >= each->lower; --i) pending.push_back(each->body(i).node());
    } else if (auto* label = std::get_if<views::node::Label>(&payload)) {
      pending.push_back(label->title);
      pending.push_back(label->icon);  // drawn first
    }
    // A modifier's node is handled before its child, which is what makes the outermost widgetURL
    // win.
    if (node->child) pending.push_back(node->child);
  }
}

}  // namespace

bool detail::hostAddsContentMargins(const WidgetConfiguration& widget, WidgetFamily family) {
  return !metrics(family).accessory && !widget.marginsDisabled() && systemVersionAtLeast(17.0);
}

views::AnyView inlineLine(const views::AnyView& content) {
  Found found;
  walk(content.node(), found);
  std::vector<views::AnyView> parts;
  if (found.image) {
    views::node::Image image = std::get<views::node::Image>(found.image->payload);
    // Lets the image scale to the line's fixed height instead of keeping its own size.
    image.resizable = true;
    parts.push_back(views::AnyView(std::make_shared<const views::Node>(std::move(image), nullptr))
                        .aspectRatio(std::nullopt, views::ContentMode::fit)
                        .frame(std::nullopt, kInlineImageSide));
  }
  // The text may shrink from 15 to 7.5 points before it is cut with an ellipsis.
  if (found.text)
    parts.push_back(views::AnyView(std::make_shared<const views::Node>(found.text->payload, nullptr))
                        .font(views::Font::system(kInlineTextSize, views::FontWeight::semibold))
                        .lineLimit(1)
                        .minimumScaleFactor(0.5));
  views::AnyView line = views::HStack(views::VerticalAlignment::center, 4.0, std::move(parts));
  if (found.widgetURL) line = line.widgetURL(*found.widgetURL);
  return line;
}

views::AnyView hostedContent(const WidgetConfiguration& widget, WidgetFamily family, views::AnyView content) {
  if (family == WidgetFamily::accessoryInline) return inlineLine(content);
  if (detail::hostAddsContentMargins(widget, family)) return content.padding(views::kDefaultPadding);
  return content;
}

}  // namespace widgets
