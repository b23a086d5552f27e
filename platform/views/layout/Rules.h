#pragma once
// The sizing rules that measuring and placing share: what a box proposes to its children and
// the size it then takes.
#include <vector>

#include "views/layout/Passes.h"

namespace views::engine {

// What each child of a stack is offered and answers, in child order.
struct ChildLayout {
  Proposal proposal;
  imaging::Size size;
};

// Horizontal and vertical stacks: the space left after spacing goes to the least flexible
// children first, each getting an equal share of what remains, so fixed-size children take
// their size and flexible ones (spacers, wide frames) divide the rest.
std::vector<ChildLayout> distribute(Tree& tree, Box& stack, Proposal proposal);

// Frames, padding and aspect ratios: what the single child is offered.
Proposal childProposal(Tree& tree, Box& box, Proposal proposal);

// Where a child of `size` sits inside `frame` at `alignment`.
imaging::Point align(const imaging::Rect& frame, imaging::Size size, Alignment alignment);

// A proposal with negatives raised to 0 and NaN made "ideal".
Proposal sanitize(Proposal proposal);
// A size held to [0, kMaxLength].
imaging::Size sanitize(imaging::Size size);

}  // namespace views::engine
