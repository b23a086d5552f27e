#pragma once
// Box: one view of a tree being laid out, with what its ancestors handed down (text style, the
// axis of the stack it sits in) and the results of the layout passes. Boxes live in a Tree
// and exist for one layout (and the render that follows it).
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/Image.h"
#include "views/Node.h"
#include "views/text/TextShaper.h"

namespace views::engine {

enum class Kind {
  empty, text, image, symbol, fill, spacer, divider, stack, link, fixedFrame, flexibleFrame,
  padding, aspectRatio, background, clip, mask, shadow, ignoresSafeArea, widgetURL,
  containerBackground
};

// The axis of the stack a view is a child of; spacers and dividers follow it.
enum class StackAxis { none, horizontal, vertical };

struct Box {
  Kind kind = Kind::empty;
  const Node* source = nullptr;  // the node this box was made from (owned by the view tree)
  std::string id;
  StackAxis axis = StackAxis::none;
  TextStyle style;               // inherited text style
  std::vector<Box*> children;

  // Stacks (also the stack a Label makes).
  node::Axis stackAxis = node::Axis::depth;
  Alignment alignment;
  double spacing = 0;

  // Leaves.
  std::string text;              // texts: the characters to draw (case applied, capped)
  bool textCut = false;          // the text was longer than the toolkit shapes
  imaging::Image image;          // images: the pixels (null: nothing to draw)
  imaging::Size naturalSize;     // images and symbols: their own size in points

  // Measurement cache: sizes already answered for a proposal.
  std::vector<std::pair<Proposal, imaging::Size>> sizes;
  std::vector<std::pair<Proposal, std::shared_ptr<const text::ShapedText>>> shaped;

  // Placement.
  imaging::Rect frame;
  Proposal placedWith;
  std::shared_ptr<const text::ShapedText> drawn;  // texts: the shaping that fits `frame`
  bool placed = false;

  template <class T>
  const T& payload() const { return std::get<T>(source->payload); }
};

// A tree of boxes made from a view tree; owns its boxes and the text shaping they use.
struct Tree {
  std::deque<Box> boxes;
  std::vector<NodePtr> made;           // views made while resolving (ForEach bodies); boxes point into them
  Box* root = nullptr;
  Box* containerBackground = nullptr;  // the outermost container background's content
  Alignment containerAlignment;
  std::optional<std::string> widgetURL;
  bool hasWidgetURL = false;
  std::optional<std::string> error;    // why the tree was refused, if it was
  text::TextShaper shaper;
  imaging::Size size;                  // the size the tree was laid out in
};

}  // namespace views::engine
