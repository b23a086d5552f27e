// Pass 1: the view tree becomes a tree of boxes. Text style and the stack axis flow down here,
// once, so that measuring never has to look up an ancestor.
#include <fmt/format.h>
#include <glib.h>

#include "imaging/ImageNamed.h"
#include "views/Elements.h"
#include "views/layout/Passes.h"

namespace views::engine {

namespace {

// Joins several lambdas into one visitor for `std::visit`. The visitor has to accept every
// alternative, so a new payload type without a lambda below fails to compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Lets the compiler work out the base types from the lambdas, whose types cannot be written by
// hand.
template <class... F>
Overload(F...) -> Overload<F...>;

// Only fields set on the inner style replace what was handed down. A view that sets just a weight
// keeps the font of its ancestors.
void merge(TextStyle& into, const TextStyle& inner) {
  if (inner.font) into.font = inner.font;
  if (inner.weight) into.weight = inner.weight;
  if (inner.foreground) into.foreground = inner.foreground;
  if (inner.alignment) into.alignment = inner.alignment;
  if (inner.lineLimit) into.lineLimit = inner.lineLimit;
  if (inner.minimumScaleFactor) into.minimumScaleFactor = inner.minimumScaleFactor;
  if (inner.textCase) into.textCase = inner.textCase;
}

// The characters a text draws: valid UTF-8, at most kMaxTextBytes, in its case.
std::string prepareText(const std::string& raw, const TextStyle& style, bool& cut) {
  std::string s = raw;
  cut = false;
  if (s.size() > kMaxTextBytes) {
    // Moves back to the start of a character so the cut does not split one. If a three-byte
    // character starts at byte 4095, byte 4096 is a continuation byte, so `end` drops to 4095 and
    // the whole character goes.
    std::size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    cut = true;
  }
  // Runs before the case change, because GLib's case functions expect valid UTF-8.
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    s = valid;
    // GLib hands back a new string that the caller owns, so it is copied into `s` and then freed.
    g_free(valid);
  }
  if (style.textCase) {
    gchar* changed = *style.textCase == TextCase::uppercase ? g_utf8_strup(s.data(), static_cast<gssize>(s.size()))
                                                            : g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
    s = changed;
    g_free(changed);
  }
  return s;
}

// A symbol is as tall as the font size and wider by a fixed ratio: at 16 points, photoFill
// measures 20 x 16.
imaging::Size symbolSize(SystemSymbol symbol, const TextStyle& style) {
  double size = style.font ? style.font->size : Font::body().size;
  double ratio = symbol == SystemSymbol::photoFill ? 1.25 : 1.3;
  return {size * ratio, size};
}

// Walks the views depth first and appends boxes to the tree. Boxes and styles live in deques,
// whose elements keep their address when more are appended, so the pointers kept in boxes stay
// good. The first refusal is stored in the tree and ends the walk at every level.
class Resolver {
 public:
  explicit Resolver(Tree& tree) : tree_(tree) {}

  // `style` is always one of the tree's styles: boxes keep its address.
  Box* resolve(const NodePtr& node, const TextStyle& style, StackAxis axis, int depth) {
    // After a refusal the remaining calls return at once without making boxes.
    if (tree_.error) return nullptr;
    // Depth counts style and identifier nodes too, although they make no box, so this also bounds
    // the recursion through long modifier chains.
    if (depth > kMaxDepth) return refuse(fmt::format("the view tree nests deeper than {} levels", kMaxDepth));
    if (tree_.boxes.size() >= kMaxBoxes) return refuse(fmt::format("the view tree has more than {} views", kMaxBoxes));

    // Style and identifier nodes make no box of their own.
    if (auto* s = std::get_if<node::Style>(&node->payload)) {
      // Starts as a copy of the inherited style and stays in the tree, because the boxes below
      // keep its address. The outer style is not changed, so siblings are unaffected.
      TextStyle& inner = tree_.styles.emplace_back(style);
      merge(inner, s->style);
      return resolve(node->child, inner, axis, depth + 1);
    }
    if (auto* i = std::get_if<node::Identifier>(&node->payload)) {
      Box* box = resolve(node->child, style, axis, depth + 1);
      // The recursion comes back from the inside out, so with nested identifiers the innermost one
      // is kept.
      if (box && box->id.empty()) box->id = i->id;
      return box;
    }
    if (std::holds_alternative<node::ForEach>(node->payload)) {
      // Outside a stack, repeated views lie on top of each other.
      Box& box = make(node.get(), Kind::stack, style, axis);
      box.stackAxis = node::Axis::depth;
      // Passes the ForEach node itself, so the expansion is the same code that serves a ForEach
      // inside a stack.
      appendChildren(box, node, style, StackAxis::none, depth + 1);
      return &box;
    }

    // Starts as empty, and the matching lambda then sets the real kind.
    Box& box = make(node.get(), Kind::empty, style, axis);
    std::visit(Overload{
                   [&](const node::Empty&) { box.kind = Kind::empty; },
                   [&](const node::Text& t) {
                     box.kind = Kind::text;
                     box.text = prepareText(t.text, style, box.textCut);
                   },
                   [&](const node::Image& i) { resolveImage(box, i, style); },
                   [&](const node::Fill&) { box.kind = Kind::fill; },
                   [&](const node::Spacer&) { box.kind = Kind::spacer; },
                   [&](const node::Divider&) { box.kind = Kind::divider; },
                   [&](const node::Stack& s) {
                     box.kind = Kind::stack;
                     box.stackAxis = s.axis;
                     box.alignment = s.alignment;
                     // Layers do not use spacing. Other stacks without a spacing of their own get
                     // the default.
                     box.spacing = s.axis == node::Axis::depth ? 0 : s.spacing.value_or(kDefaultSpacing);
                     StackAxis childAxis = s.axis == node::Axis::horizontal ? StackAxis::horizontal
                                           : s.axis == node::Axis::vertical ? StackAxis::vertical
                                                                            : StackAxis::none;
                     for (const auto& c : s.children) appendChildren(box, c, style, childAxis, depth + 1);
                   },
                   [&](const node::ForEach&) {},
                   [&](const node::Label& l) { resolveLabel(box, l, style, depth); },
                   [&](const node::Link&) { box.kind = Kind::link; },
                   [&](const node::Style&) {},
                   [&](const node::FixedFrame&) { box.kind = Kind::fixedFrame; },
                   [&](const node::FlexibleFrame&) { box.kind = Kind::flexibleFrame; },
                   [&](const node::Padding&) { box.kind = Kind::padding; },
                   [&](const node::AspectRatio&) { box.kind = Kind::aspectRatio; },
                   [&](const node::Background&) { box.kind = Kind::background; },
                   [&](const node::Clip&) { box.kind = Kind::clip; },
                   [&](const node::ContainerRelativeMask&) { box.kind = Kind::mask; },
                   [&](const node::Shadow&) { box.kind = Kind::shadow; },
                   [&](const node::IgnoresSafeArea&) { box.kind = Kind::ignoresSafeArea; },
                   [&](const node::WidgetURL& w) {
                     box.kind = Kind::widgetURL;
                     // The outermost widgetURL is the widget's.
                     if (!tree_.hasWidgetURL) {
                       // The flag is kept apart from the URL because an outer widgetURL may hold
                       // none, and it must still stop an inner one from being used. The outer one
                       // is seen first, since a view's child is resolved after this visit.
                       tree_.hasWidgetURL = true;
                       tree_.widgetURL = w.url;
                     }
                   },
                   [&](const node::ContainerBackground& c) {
                     box.kind = Kind::containerBackground;
                     if (!tree_.containerBackground) {
                       tree_.containerAlignment = c.alignment;
                       // The content is kept in the tree, not among this box's children. It starts
                       // from the first, empty style, so text modifiers around the view do not
                       // reach it.
                       tree_.containerBackground = resolve(c.content, tree_.styles.front(), StackAxis::none, depth + 1);
                     }
                   },
                   [&](const node::Identifier&) {},
               },
               node->payload);

    // Modifiers keep the axis of the stack they sit in, so a framed spacer still grows
    // along its stack.
    if (node->child) {
      if (Box* child = resolve(node->child, style, axis, depth + 1)) box.children.push_back(child);
    }
    // A box whose subtree was refused is not handed to its parent.
    return tree_.error ? nullptr : &box;
  }

 private:
  // Stores plain pointers to the node and the style, so both must outlive the box. The style has
  // to be one held by the tree, not a local copy.
  Box& make(const Node* source, Kind kind, const TextStyle& style, StackAxis axis) {
    Box& box = tree_.boxes.emplace_back();
    box.source = source;
    box.kind = kind;
    box.style = &style;
    box.axis = axis;
    return box;
  }

  Box* refuse(std::string why) {
    // Keeps the first reason. Returning null lets callers write `return refuse(...)`.
    if (!tree_.error) tree_.error = std::move(why);
    return nullptr;
  }

  // A stack's children: empty views take no place; ForEach contributes each of its views.
  void appendChildren(Box& parent, const NodePtr& child, const TextStyle& style, StackAxis axis, int depth) {
    if (tree_.error) return;
    // With no box for it, a horizontal or vertical stack also leaves no gap for it.
    if (std::holds_alternative<node::Empty>(child->payload)) return;
    if (auto* each = std::get_if<node::ForEach>(&child->payload)) {
      if (!each->body) return;
      // Subtracts in 64 bits because the span can exceed an int: from -2000000000 to 2000000000 is
      // 4000000000. The limit is checked before the body is called even once.
      long long count = static_cast<long long>(each->upper) - each->lower;
      if (count > static_cast<long long>(kMaxBoxes)) {
        refuse(fmt::format("ForEach over {} views; at most {} can be laid out", count, kMaxBoxes));
        return;
      }
      // The upper bound is excluded, so 0 to 3 calls the body with 0, 1 and 2, and a reversed
      // range calls it not at all. A ForEach returned by the body is spread into the same parent.
      for (int i = each->lower; i < each->upper && !tree_.error; ++i) {
        tree_.made.push_back(each->body(i).node());
        appendChildren(parent, tree_.made.back(), style, axis, depth + 1);
      }
      return;
    }
    if (Box* box = resolve(child, style, axis, depth)) parent.children.push_back(box);
  }

  void resolveImage(Box& box, const node::Image& image, const TextStyle& style) {
    box.kind = Kind::image;
    std::visit(Overload{
                   [&](const std::monostate&) {},
                   [&](const std::string& name) {
                     if (!name.empty()) box.image = imaging::imageNamed(name);
                   },
                   [&](const imaging::Image& pixels) { box.image = pixels; },
                   [&](const SystemSymbol& symbol) {
                     box.kind = Kind::symbol;
                     // A symbol has no pixels in its box, and its size follows the inherited font.
                     box.naturalSize = symbolSize(symbol, style);
                   },
               },
               image.source);
    // An image without content is turned into null, so later code has one test for "nothing to
    // draw". Its natural size then stays zero.
    if (box.image && box.image->isEmpty()) box.image = nullptr;
    if (box.image) box.naturalSize = box.image->size();
  }

  // A label is its icon and title side by side; a missing icon takes no place.
  void resolveLabel(Box& box, const node::Label& label, const TextStyle& style, int depth) {
    box.kind = Kind::stack;
    box.stackAxis = node::Axis::horizontal;
    box.alignment = Alignment::center();
    box.spacing = kDefaultSpacing;
    if (label.icon) {
      Box* icon = resolve(label.icon, style, StackAxis::horizontal, depth + 1);
      // Whether the icon has pixels is known only after it has been resolved. A missing one stays
      // in the tree's box list but has no parent, so it gets no frame and no gap.
      bool missing = icon && icon->kind == Kind::image && !icon->image;
      if (icon && icon->kind != Kind::empty && !missing) box.children.push_back(icon);
    }
    // Goes through `appendChildren`, so an empty title is dropped and a ForEach title adds each of
    // its views.
    if (label.title) appendChildren(box, label.title, style, StackAxis::horizontal, depth + 1);
  }

  Tree& tree_;
};

}  // namespace

void resolve(Tree& tree, const AnyView& root) {
  Resolver resolver(tree);
  // The empty style added here must be the tree's first, because container backgrounds look it up
  // with `styles.front()`. The tree passed in should therefore be a new one.
  tree.root = resolver.resolve(root.node(), tree.styles.emplace_back(), StackAxis::none, 0);
  if (tree.error) tree.root = nullptr;
}

}  // namespace views::engine
