#pragma once
// Box: one view of a tree being laid out, with what its ancestors handed down (text style, the
// axis of the stack it sits in) and the results of the layout passes. Boxes live in a Tree
// and exist for one layout (and the render that follows it).
#include <array>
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
  empty,
  text,
  image,
  symbol,
  fill,
  spacer,
  divider,
  stack,
  link,
  fixedFrame,
  flexibleFrame,
  padding,
  aspectRatio,
  background,
  clip,
  mask,
  shadow,
  ignoresSafeArea,
  widgetURL,
  containerBackground
};

// The axis of the stack a view is a child of; spacers and dividers follow it.
enum class StackAxis { none, horizontal, vertical };

struct Box {
  Kind kind = Kind::empty;
  const Node* source = nullptr;  // the node this box was made from (owned by the view tree)
  std::string id;
  StackAxis axis = StackAxis::none;
  const TextStyle* style = nullptr;  // inherited text style, owned by the tree; never null once resolved
  std::vector<Box*> children;

  // Stacks (also the stack a Label makes).
  node::Axis stackAxis = node::Axis::depth;
  Alignment alignment;
  double spacing = 0;

  // Leaves.
  std::string text;           // texts: the characters to draw (case applied, capped)
  bool textCut = false;       // the text was longer than the toolkit shapes
  imaging::Image image;       // images: the pixels (null: nothing to draw)
  imaging::Size naturalSize;  // images and symbols: their own size in points

  // Measurement cache: sizes already answered for a proposal.
  // A few recent answers in place (a box is asked for only a handful of offers), reused in turn.
  static constexpr std::size_t kRemembered = 6;
  std::array<std::pair<Proposal, imaging::Size>, kRemembered> sizes;
  std::size_t sizeCount = 0;
  std::unique_ptr<text::TextBlock> block;  // texts: made on first measure
  std::vector<std::pair<Proposal, text::ShapedText>> shaped;

  // Placement.
  imaging::Rect frame;
  Proposal placedWith;
  std::optional<text::ShapedText> drawn;  // texts: the fitting that gives `frame`
  bool placed = false;

  template <class T>
  const T& payload() const {
    return std::get<T>(source->payload);
  }
};

// A tree of boxes made from a view tree; owns its boxes and the text shaping they use.
struct Tree {
  std::deque<Box> boxes;
  std::deque<TextStyle> styles;  // the distinct text styles handed down; boxes point into it
  std::vector<NodePtr> made;     // views made while resolving (ForEach bodies); boxes point into them
  Box* root = nullptr;
  Box* containerBackground = nullptr;  // the outermost container background's content
  Alignment containerAlignment;
  std::optional<std::string> widgetURL;
  bool hasWidgetURL = false;
  std::optional<std::string> error;  // why the tree was refused, if it was
  imaging::Size size;                // the size the tree was laid out in
};

}  // namespace views::engine
