#pragma once
// The layout passes, run in this order over one tree:
//  1. resolve: turn the view tree into boxes, handing text style and stack axes down,
//     expanding ForEach and loading images; refuses trees too big or too deep to lay out.
//  2. measure/place: propose sizes down, answer sizes up, then give every box its frame.
#include "foundation/Export.h"
#include "views/AnyView.h"
#include "views/layout/Box.h"

namespace views::engine {

// Most boxes and deepest nesting a tree may have; larger trees are refused with an error.
inline constexpr std::size_t kMaxBoxes = 20000;
inline constexpr int kMaxDepth = 400;
// Longest text, in bytes, that is shaped; a longer one is cut first (no widget shows more).
inline constexpr std::size_t kMaxTextBytes = 4096;

void resolve(Tree& tree, const AnyView& root);

// All passes over `root` in `size`: the tree, laid out, or refused with `error` set (a size
// that is not a finite positive number is refused too). Exported for the benchmarks.
VELORA_EXPORT std::unique_ptr<Tree> layoutTree(const AnyView& root, imaging::Size size);

// The size `box` takes when offered `proposal`. Answers are cached in the box.
imaging::Size measure(Tree& tree, Box& box, Proposal proposal);

// The text of a text box shaped for `proposal`, cached in the box.
const text::ShapedText& shapedText(Tree& tree, Box& box, Proposal proposal);

// Gives `box` (and everything below) its frame, its top-left corner at `origin`.
void place(Tree& tree, Box& box, imaging::Point origin, Proposal proposal);

}  // namespace views::engine
