// Pass 2b: frames. Each box is placed with the offer it was measured with, so the sizes found
// while measuring are the frames given here.
#include <fmt/format.h>

#include <cmath>

#include "views/layout/Rules.h"

namespace views::engine {

// Works from the top down: a parent fixes its own frame, then picks each child's corner and offer.
// Origins are in the widget's coordinates, not relative to the parent.
void place(Tree& tree, Box& box, imaging::Point origin, Proposal proposal) {
  Proposal p = sanitize(proposal);
  imaging::Size size = measure(tree, box, p);
  box.frame = {origin.x, origin.y, size.width, size.height};
  box.placedWith = p;
  box.placed = true;

  switch (box.kind) {
    case Kind::text:
      // Stored as a copy, since the cached entry may move when the box is shaped for another
      // offer.
      box.drawn = shapedText(tree, box, p);
      return;
    case Kind::stack: {
      if (box.stackAxis == node::Axis::depth) {
        for (Box* c : box.children) place(tree, *c, align(box.frame, measure(tree, *c, p), box.alignment), p);
        return;
      }
      bool horizontal = box.stackAxis == node::Axis::horizontal;
      // Entry i belongs to child i, and the offer is the one `compute` used, so the children fill
      // the size already reported.
      std::vector<ChildLayout> layout = distribute(tree, box, p);
      double cursor = horizontal ? origin.x : origin.y;
      for (std::size_t i = 0; i < box.children.size(); ++i) {
        const ChildLayout& c = layout[i];
        // Alignment matters only across the stack, because the cursor replaces the coordinate
        // along it. From x = 10 with a first child 30 wide and spacing 8, the second child starts
        // at 48.
        imaging::Point at = align(box.frame, c.size, box.alignment);
        if (horizontal)
          at.x = cursor;
        else
          at.y = cursor;
        place(tree, *box.children[i], at, c.proposal);
        cursor += (horizontal ? c.size.width : c.size.height) + box.spacing;
      }
      return;
    }
    case Kind::fixedFrame:
    case Kind::flexibleFrame: {
      if (box.children.empty()) return;
      Alignment a = box.kind == Kind::fixedFrame ? box.payload<node::FixedFrame>().alignment
                                                 : box.payload<node::FlexibleFrame>().alignment;
      Proposal cp = childProposal(tree, box, p);
      Box& child = *box.children[0];
      // The child may be smaller or larger than the frame, so it is aligned by its own size: a 40
      // x 20 child centred in a 100 x 100 frame sits 30 in and 40 down.
      place(tree, child, align(box.frame, measure(tree, child, cp), a), cp);
      return;
    }
    case Kind::padding: {
      if (box.children.empty()) return;
      const auto& pad = box.payload<node::Padding>();
      // Only leading and top move the child. Trailing and bottom padding are already part of the
      // frame's size.
      double dx = pad.edges.contains(Edge::leading) ? pad.length : 0;
      double dy = pad.edges.contains(Edge::top) ? pad.length : 0;
      place(tree, *box.children[0], {origin.x + dx, origin.y + dy}, childProposal(tree, box, p));
      return;
    }
    case Kind::aspectRatio:
      if (!box.children.empty()) place(tree, *box.children[0], origin, childProposal(tree, box, p));
      return;
    default:
      // The remaining wrappers share their child's size, so the child gets the same corner and
      // offer. Leaves have no children to place.
      for (Box* c : box.children) place(tree, *c, origin, p);
      return;
  }
}

std::unique_ptr<Tree> layoutTree(const AnyView& root, imaging::Size size) {
  auto tree = std::make_unique<Tree>();
  tree->size = size;
  // Rejects NaN, infinity, zero, negative and oversized lengths before any box is made.
  auto usable = [](double v) { return std::isfinite(v) && v > 0 && v <= kMaxLength; };
  if (!usable(size.width) || !usable(size.height)) {
    tree->error = fmt::format("cannot lay out in {} x {} points: the size must be positive and at most {}", size.width,
                              size.height, kMaxLength);
    return tree;
  }
  resolve(*tree, root);
  if (tree->error) return tree;
  // The root, and the container background, are centred in the widget.
  Proposal whole{size.width, size.height};
  imaging::Rect bounds{0, 0, size.width, size.height};
  if (Box* top = tree->root) place(*tree, *top, align(bounds, measure(*tree, *top, whole), Alignment::center()), whole);
  // This content hangs outside the root's boxes, so placing the root does not reach it and it
  // needs its own call.
  if (Box* back = tree->containerBackground) {
    place(*tree, *back, align(bounds, measure(*tree, *back, whole), tree->containerAlignment), whole);
  }
  return tree;
}

}  // namespace views::engine
