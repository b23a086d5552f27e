// Pass 2a: sizes. A box answers the size it takes for an offered size; the answer depends
// only on the box and the offer, so it is cached in the box for the rest of the layout.
#include <algorithm>
#include <cmath>

#include "views/layout/Rules.h"

namespace views::engine {

namespace {

// An unset minimum scale becomes 1.0 and an unset alignment becomes leading. With no font set, the
// default that TextAttributes starts with stays.
text::TextAttributes attributes(const TextStyle& style) {
  text::TextAttributes a;
  if (style.font) a.font = *style.font;
  a.weight = style.weight;
  a.lineLimit = style.lineLimit;
  a.minimumScaleFactor = style.minimumScaleFactor.value_or(1.0);
  a.alignment = style.alignment.value_or(TextAlignment::leading);
  return a;
}

// Wrappers measure their first child. One without a child box counts as zero by zero.
imaging::Size childSize(Tree& tree, Box& box, Proposal p) {
  return box.children.empty() ? imaging::Size{} : measure(tree, *box.children[0], p);
}

// Works out one side of a flexible frame. Offered 100 with only a maximum of 200 and a child of
// 40, the result is 100. With no bounds at all it is the child's 40, whatever is offered.
double flexibleLength(std::optional<double> offered, std::optional<double> lo, std::optional<double> ideal,
                      std::optional<double> hi, double child) {
  if (!offered) {
    double r = ideal ? *ideal : child;
    // The minimum is applied after the maximum, so it wins when the two cross: lo 80 and hi 50
    // give 80.
    if (hi) r = std::min(r, *hi);
    if (lo) r = std::max(r, *lo);
    return r;
  }
  // Without a bound of its own on a side, the frame does not go past its child on that side.
  double upper = hi ? *hi : child;
  // Capping by `upper` keeps a large child from overriding the maximum: hi 50, child 80 and offer
  // 60 give 50, where a plain `child` would give 80.
  double lower = lo ? *lo : std::min(child, upper);
  return std::max(lower, std::min(*offered, upper));
}

imaging::Size compute(Tree& tree, Box& box, Proposal p) {
  switch (box.kind) {
    case Kind::empty:
      return {};
    case Kind::text:
      return shapedText(tree, box, p).size;
    case Kind::image:
    case Kind::symbol: {
      if (!box.payload<node::Image>().resizable) return box.naturalSize;
      return {p.width.value_or(box.naturalSize.width), p.height.value_or(box.naturalSize.height)};
    }
    case Kind::fill:
      return {p.width.value_or(10), p.height.value_or(10)};
    case Kind::spacer: {
      double least = box.payload<node::Spacer>().minLength.value_or(kDefaultSpacerLength);
      // A spacer takes the offer along its stack but not less than its minimum: with a minimum of
      // 8, an offer of 30 gives 30 and an offer of 5 gives 8. It is zero across, so it does not
      // thicken the stack.
      if (box.axis == StackAxis::horizontal) return {std::max(least, p.width.value_or(least)), 0};
      if (box.axis == StackAxis::vertical) return {0, std::max(least, p.height.value_or(least))};
      return {p.width.value_or(0), p.height.value_or(0)};
    }
    case Kind::divider:
      if (box.axis == StackAxis::horizontal) return {kDividerThickness, p.height.value_or(0)};
      return {p.width.value_or(0), kDividerThickness};
    case Kind::stack: {
      if (box.children.empty()) return {};
      // Layers each get the full offer, and the two maxima may come from different layers: 40 x 10
      // and 20 x 30 give 40 x 30.
      if (box.stackAxis == node::Axis::depth) {
        imaging::Size s;
        for (Box* c : box.children) {
          imaging::Size cs = measure(tree, *c, p);
          s.width = std::max(s.width, cs.width);
          s.height = std::max(s.height, cs.height);
        }
        return s;
      }
      // Starts with the gaps, so three children at spacing 8 begin at 16. The count is unsigned,
      // so the empty check above must come before the subtraction.
      double total = box.spacing * static_cast<double>(box.children.size() - 1), across = 0;
      for (const ChildLayout& c : distribute(tree, box, p)) {
        bool h = box.stackAxis == node::Axis::horizontal;
        total += h ? c.size.width : c.size.height;
        across = std::max(across, h ? c.size.height : c.size.width);
      }
      return box.stackAxis == node::Axis::horizontal ? imaging::Size{total, across} : imaging::Size{across, total};
    }
    case Kind::fixedFrame: {
      const auto& f = box.payload<node::FixedFrame>();
      if (f.width && f.height) return {*f.width, *f.height};  // the child cannot change it
      imaging::Size c = childSize(tree, box, childProposal(tree, box, p));
      return {f.width.value_or(c.width), f.height.value_or(c.height)};
    }
    case Kind::flexibleFrame: {
      const auto& f = box.payload<node::FlexibleFrame>();
      // A frame whose bounds decide its size on their own never asks its child: this keeps
      // nested stacks from measuring whole subtrees for every offer they try.
      auto decided = [](std::optional<double> offered, std::optional<double> lo, std::optional<double> ideal,
                        std::optional<double> hi) { return offered ? (lo && hi) : ideal.has_value(); };
      imaging::Size c;
      // One child measurement serves both sides, so it is skipped only when both are decided. `c`
      // then stays zero, which is harmless because flexibleLength does not read the child for a
      // decided side.
      if (!decided(p.width, f.minWidth, f.idealWidth, f.maxWidth) ||
          !decided(p.height, f.minHeight, f.idealHeight, f.maxHeight)) {
        c = childSize(tree, box, childProposal(tree, box, p));
      }
      return {flexibleLength(p.width, f.minWidth, f.idealWidth, f.maxWidth, c.width),
              flexibleLength(p.height, f.minHeight, f.idealHeight, f.maxHeight, c.height)};
    }
    case Kind::padding: {
      const auto& pad = box.payload<node::Padding>();
      imaging::Size c = childSize(tree, box, childProposal(tree, box, p));
      // Edges outside the set add nothing: 10 points on leading and top turn a 50 x 20 child into
      // 60 x 30.
      auto edge = [&](Edge e) { return pad.edges.contains(e) ? pad.length : 0.0; };
      return {c.width + edge(Edge::leading) + edge(Edge::trailing), c.height + edge(Edge::top) + edge(Edge::bottom)};
    }
    case Kind::aspectRatio:
      return childSize(tree, box, childProposal(tree, box, p));
    case Kind::link:
    case Kind::background:
    case Kind::clip:
    case Kind::mask:
    case Kind::shadow:
    case Kind::ignoresSafeArea:
    case Kind::widgetURL:
    case Kind::containerBackground:
      return childSize(tree, box, p);
  }
  return {};
}

}  // namespace

// The reference points into `box.shaped` and may dangle once another offer is shaped for this box,
// so copy the result to keep it.
const text::ShapedText& shapedText(Tree&, Box& box, Proposal p) {
  for (const auto& [offer, shaped] : box.shaped) {
    if (offer == p) return shaped;
  }
  if (!box.block) box.block = std::make_unique<text::TextBlock>(box.text, attributes(*box.style));
  box.shaped.emplace_back(p, box.block->fit(p));
  return box.shaped.back().second;
}

imaging::Size measure(Tree& tree, Box& box, Proposal proposal) {
  // Cleaning the offer before the lookup lets offers that clean to the same value share one
  // answer.
  Proposal p = sanitize(proposal);
  const std::size_t known = std::min(box.sizeCount, Box::kRemembered);
  for (std::size_t i = 0; i < known; ++i) {
    if (box.sizes[i].first == p) return box.sizes[i].second;
  }
  imaging::Size s = sanitize(compute(tree, box, p));
  // `sizeCount` keeps rising past the array's length. The seventh answer goes to slot 0 and
  // replaces the oldest, while `known` limits the search to filled slots.
  box.sizes[box.sizeCount++ % Box::kRemembered] = {p, s};
  return s;
}

}  // namespace views::engine
