/*
 * Works out, during layout, what lengths a box offers its children and where a child lands in a
 * frame. Stacks go through distribute, which calls measure on the children and shares out the
 * length along the stack's axis; single-child boxes go through childProposal, which switches on
 * the box kind and measures only to find a missing aspect ratio. An empty optional in a proposal
 * means the length is unspecified, and that state is carried through rather than turned into a
 * number. Nothing is kept here between calls.
 */
#include "views/layout/Rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace views::engine {

namespace {

bool horizontal(const Box& stack) { return stack.stackAxis == node::Axis::horizontal; }

double along(const Box& stack, imaging::Size s) { return horizontal(stack) ? s.width : s.height; }

Proposal makeProposal(const Box& stack, std::optional<double> alongValue, std::optional<double> across) {
  return horizontal(stack) ? Proposal{alongValue, across} : Proposal{across, alongValue};
}

// The lower bound is applied last, so it wins when the bounds cross: 50 with lo 80 and hi 60
// becomes 60, then 80.
std::optional<double> clampOptional(double v, std::optional<double> lo, std::optional<double> hi) {
  if (hi) v = std::min(v, *hi);
  if (lo) v = std::max(v, *lo);
  return v;
}

}  // namespace

Proposal sanitize(Proposal p) {
  auto fix = [](std::optional<double> v) -> std::optional<double> {
    // NaN has to be caught before std::max, which would turn it into 0 instead of unspecified.
    // Infinity passes through as a valid offer.
    if (!v || std::isnan(*v)) return std::nullopt;
    return std::max(0.0, *v);
  };
  return {fix(p.width), fix(p.height)};
}

imaging::Size sanitize(imaging::Size s) {
  // std::clamp would hand NaN back unchanged, hence the separate test; infinity becomes
  // kMaxLength.
  auto fix = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, kMaxLength); };
  return {fix(s.width), fix(s.height)};
}

std::vector<ChildLayout> distribute(Tree& tree, Box& stack, Proposal proposal) {
  const std::size_t n = stack.children.size();
  std::vector<ChildLayout> out(n);
  // Besides saving work, this keeps the unsigned n - 1 in the spacing sum below from wrapping.
  if (n == 0) return out;
  const std::optional<double> alongProposal = horizontal(stack) ? proposal.width : proposal.height;
  const std::optional<double> across = horizontal(stack) ? proposal.height : proposal.width;

  // Unspecified along the axis: every child at its ideal size.
  if (!alongProposal) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i].proposal = makeProposal(stack, std::nullopt, across);
      out[i].size = measure(tree, *stack.children[i], out[i].proposal);
    }
    return out;
  }

  // Least flexible first: flexibility is how much a child can grow beyond its minimum.
  std::vector<double> flexibility(n);
  for (std::size_t i = 0; i < n; ++i) {
    Box& child = *stack.children[i];
    // Probing with 0 and then infinity brackets the child's length; with the final offer, each
    // child is measured three times on this path.
    double least = along(stack, measure(tree, child, makeProposal(stack, 0.0, across)));
    double most = along(stack, measure(tree, child, makeProposal(stack, infinity, across)));
    flexibility[i] = most - least;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Stability keeps children of equal flexibility in child order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });

  // Example: 100 with spacing 10 and three children leaves 80. A fixed child of 20 is offered 26.7
  // and takes 20; two flexible ones then get 60 / 2 = 30 each.
  double remaining = *alongProposal - stack.spacing * static_cast<double>(n - 1);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = order[k];
    // Children may overrun the space, leaving a negative remainder; later ones are then offered 0.
    double share = std::max(0.0, remaining) / static_cast<double>(n - k);
    out[i].proposal = makeProposal(stack, share, across);
    out[i].size = measure(tree, *stack.children[i], out[i].proposal);
    // Subtracts what the child took, not its share, so any unused part passes to the more flexible
    // children.
    remaining -= along(stack, out[i].size);
  }
  return out;
}

Proposal childProposal(Tree& tree, Box& box, Proposal p) {
  switch (box.kind) {
    case Kind::fixedFrame: {
      const auto& f = box.payload<node::FixedFrame>();
      return {f.width ? f.width : p.width, f.height ? f.height : p.height};
    }
    case Kind::flexibleFrame: {
      const auto& f = box.payload<node::FlexibleFrame>();
      // An offered length is held within the bounds; an unspecified one becomes the ideal.
      auto one = [](std::optional<double> offered, std::optional<double> lo, std::optional<double> ideal,
                    std::optional<double> hi) -> std::optional<double> {
        if (!offered) return ideal;
        return clampOptional(*offered, lo, hi);
      };
      return {one(p.width, f.minWidth, f.idealWidth, f.maxWidth),
              one(p.height, f.minHeight, f.idealHeight, f.maxHeight)};
    }
    case Kind::padding: {
      const auto& pad = box.payload<node::Padding>();
      auto inset = [&](std::optional<double> v, Edge a, Edge b) -> std::optional<double> {
        if (!v) return v;
        double total = (pad.edges.contains(a) ? pad.length : 0) + (pad.edges.contains(b) ? pad.length : 0);
        // With 8 on both edges, 100 becomes 84, while 10 stops at 0.
        return std::max(0.0, *v - total);
      };
      return {inset(p.width, Edge::leading, Edge::trailing), inset(p.height, Edge::top, Edge::bottom)};
    }
    case Kind::aspectRatio: {
      const auto& a = box.payload<node::AspectRatio>();
      if (box.children.empty()) return p;
      double ratio = 0;
      if (a.ratio) {
        ratio = *a.ratio;
      } else {
        // An empty proposal asks for the child's ideal size, whose shape stands in for the missing
        // ratio; a zero side leaves ratio at 0.
        imaging::Size ideal = measure(tree, *box.children[0], Proposal{});
        if (ideal.width > 0 && ideal.height > 0) ratio = ideal.width / ideal.height;
      }
      if (ratio <= 0) return p;  // no shape to keep: the child takes what is offered
      // An infinite length can't fix a shape, so it counts as unspecified and the other axis
      // decides.
      auto usable = [](std::optional<double> v) -> std::optional<double> {
        if (v && std::isfinite(*v)) return v;
        return std::nullopt;
      };
      std::optional<double> w = usable(p.width), h = usable(p.height);
      if (w && h) {
        // The floor on the height avoids dividing by zero. For 200 x 100 and ratio 1, wider is
        // true: fit gives 100 x 100, fill 200 x 200.
        bool wider = *w / std::max(*h, 1e-9) > ratio;
        // Fit: the largest size of that shape inside; fill: the smallest covering it.
        if ((a.mode == ContentMode::fit) == wider) return {*h * ratio, *h};
        return {*w, *w / ratio};
      }
      if (w) return {*w, *w / ratio};
      if (h) return {*h * ratio, *h};
      return {};
    }
    default:
      return p;
  }
}

imaging::Point align(const imaging::Rect& frame, imaging::Size size, Alignment a) {
  double fx = a.horizontal == HorizontalAlignment::leading ? 0 : a.horizontal == HorizontalAlignment::center ? 0.5 : 1;
  double fy = a.vertical == VerticalAlignment::top ? 0 : a.vertical == VerticalAlignment::center ? 0.5 : 1;
  // A child larger than the frame makes the slack negative and overhangs: 120 centred in 100
  // starts 10 before the frame.
  return {frame.x + (frame.width - size.width) * fx, frame.y + (frame.height - size.height) * fy};
}

}  // namespace views::engine
