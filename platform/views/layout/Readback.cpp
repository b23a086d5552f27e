/*
 * Flattens a laid-out tree into a LayoutResult, one element per placed box, parents before their
 * children, with the nesting kept as a depth number. `readBack` walks the root's boxes and then
 * the container background's, and `collect` recurses while `detail` appends each box's description
 * to one shared string. During the walk only the end offset of each description is noted, because
 * a growing string may move its characters. The pieces are cut out once the walk is over, and the
 * result holds the string they point into. A refused tree gives back just its error.
 */
#include "views/layout/Readback.h"

#include <fmt/format.h>

#include <iterator>
#include <memory>

#include "views/layout/Numbers.h"

namespace views::engine {

namespace {

// Rows are the vertical alignment and columns the horizontal one, so the table relies on the
// numeric order of both enums. Vertical 2 with horizontal 0 gives "bottomLeading".
const char* alignmentName(Alignment a) {
  static const char* names[3][3] = {{"topLeading", "top", "topTrailing"},
                                    {"leading", "center", "trailing"},
                                    {"bottomLeading", "bottom", "bottomTrailing"}};
  return names[static_cast<int>(a.vertical)][static_cast<int>(a.horizontal)];
}

// Everything below appends to `out`, the text all details of one result share.
using Out = std::back_insert_iterator<std::string>;

// An unset length shows as "-", which keeps it apart from a real zero. Assigning through `*out`
// appends without an increment, and copies of the iterator all write to the same string.
void length(Out out, std::optional<double> v) {
  if (!v) {
    *out = '-';
  } else if (*v == infinity) {
    fmt::format_to(out, "inf");
  } else {
    writeNumber(out, *v);
  }
}

// The names come in a fixed order, so equal sets print the same text: top and trailing always give
// "top,trailing".
void edges(Out out, EdgeSet e) {
  if (e == EdgeSet::all()) {
    fmt::format_to(out, "all");
    return;
  }
  bool any = false;
  auto add = [&](Edge edge, std::string_view name) {
    if (!e.contains(edge)) return;
    if (any) *out = ',';
    fmt::format_to(out, "{}", name);
    any = true;
  };
  add(Edge::top, "top");
  add(Edge::leading, "leading");
  add(Edge::bottom, "bottom");
  add(Edge::trailing, "trailing");
  if (!any) fmt::format_to(out, "none");
}

std::string_view kindName(const Box& b) {
  switch (b.kind) {
    case Kind::empty:
      return "EmptyView";
    case Kind::text:
      return "Text";
    case Kind::image:
      return "Image";
    case Kind::symbol:
      return "Image(system)";
    case Kind::fill:
      return "Color";
    case Kind::spacer:
      return "Spacer";
    case Kind::divider:
      return "Divider";
    case Kind::stack:
      // The source view is checked before the axis, because a label's box is a horizontal stack
      // and a ForEach's box a depth stack. By axis alone they would read as HStack and ZStack.
      if (std::holds_alternative<node::Label>(b.source->payload)) return "Label";
      if (std::holds_alternative<node::ForEach>(b.source->payload)) return "ForEach";
      return b.stackAxis == node::Axis::horizontal ? "HStack"
             : b.stackAxis == node::Axis::vertical ? "VStack"
                                                   : "ZStack";
    case Kind::link:
      return "Link";
    case Kind::fixedFrame:
    case Kind::flexibleFrame:
      return "frame";
    case Kind::padding:
      return "padding";
    case Kind::aspectRatio:
      return "aspectRatio";
    case Kind::background:
      return "background";
    case Kind::clip:
      return "clipped";
    case Kind::mask:
      return "mask";
    case Kind::shadow:
      return "shadow";
    case Kind::ignoresSafeArea:
      return "ignoresSafeArea";
    case Kind::widgetURL:
      return "widgetURL";
    case Kind::containerBackground:
      return "containerBackground";
  }
  return "?";
}

void detail(Out out, const Box& b) {
  switch (b.kind) {
    case Kind::image: {
      const auto& i = b.payload<node::Image>();
      // Images given as pixels have no name to show.
      if (const auto* name = std::get_if<std::string>(&i.source); name && !name->empty()) {
        fmt::format_to(out, "\"{}\" ", *name);
      }
      // "(nothing)" marks an image without pixels, so a resizable one whose name was not found
      // reads `"name" (nothing) resizable`.
      fmt::format_to(out, "{}{}", b.image ? "" : "(nothing) ", i.resizable ? "resizable" : "");
      if (i.resizable && i.capInsets != EdgeInsets()) {
        fmt::format_to(out, " capInsets");
        for (double v : {i.capInsets.top, i.capInsets.leading, i.capInsets.bottom, i.capInsets.trailing}) {
          fmt::format_to(out, " ");
          writeNumber(out, v);
        }
      }
      return;
    }
    case Kind::symbol:
      // `std::get` throws on any other source. It holds here because resolving gives this kind
      // only to images whose source is a SystemSymbol.
      fmt::format_to(out, "{}",
                     std::get<SystemSymbol>(b.payload<node::Image>().source) == SystemSymbol::photoFill
                         ? "\"photo.fill\""
                         : "\"play.rectangle.fill\"");
      return;
    case Kind::fill:
      fmt::format_to(out, "{}", b.payload<node::Fill>().color.description());
      return;
    case Kind::stack:
      fmt::format_to(out, "{}", alignmentName(b.alignment));
      // Layers have no gaps between them, so spacing is left out for a depth stack.
      if (b.stackAxis != node::Axis::depth) {
        fmt::format_to(out, " spacing ");
        writeNumber(out, b.spacing);
      }
      return;
    case Kind::link:
      fmt::format_to(out, "{}", b.payload<node::Link>().url);
      return;
    case Kind::fixedFrame: {
      const auto& f = b.payload<node::FixedFrame>();
      fmt::format_to(out, "width ");
      length(out, f.width);
      fmt::format_to(out, " height ");
      length(out, f.height);
      fmt::format_to(out, " {}", alignmentName(f.alignment));
      return;
    }
    case Kind::flexibleFrame: {
      const auto& f = b.payload<node::FlexibleFrame>();
      // Each side reads minimum/ideal/maximum: a minimum width of 20 with an infinite maximum
      // gives "width 20/-/inf".
      fmt::format_to(out, "width ");
      length(out, f.minWidth);
      *out = '/';
      length(out, f.idealWidth);
      *out = '/';
      length(out, f.maxWidth);
      fmt::format_to(out, " height ");
      length(out, f.minHeight);
      *out = '/';
      length(out, f.idealHeight);
      *out = '/';
      length(out, f.maxHeight);
      fmt::format_to(out, " {}", alignmentName(f.alignment));
      return;
    }
    case Kind::padding: {
      const auto& p = b.payload<node::Padding>();
      edges(out, p.edges);
      *out = ' ';
      writeNumber(out, p.length);
      return;
    }
    case Kind::aspectRatio: {
      const auto& a = b.payload<node::AspectRatio>();
      length(out, a.ratio);
      fmt::format_to(out, " {}", a.mode == ContentMode::fit ? "fit" : "fill");
      return;
    }
    case Kind::background:
      fmt::format_to(out, "{}", b.payload<node::Background>().color.description());
      return;
    case Kind::clip:
      fmt::format_to(out, "{}", b.payload<node::Clip>().antialiased ? "antialiased" : "aliased");
      return;
    case Kind::shadow: {
      const auto& s = b.payload<node::Shadow>();
      fmt::format_to(out, "{} radius ", s.color.description());
      writeNumber(out, s.radius);
      fmt::format_to(out, " x ");
      writeNumber(out, s.x);
      fmt::format_to(out, " y ");
      writeNumber(out, s.y);
      return;
    }
    case Kind::ignoresSafeArea:
      edges(out, b.payload<node::IgnoresSafeArea>().edges);
      return;
    case Kind::widgetURL: {
      const auto& url = b.payload<node::WidgetURL>().url;
      // An explicit widgetURL without a URL prints "none" and still shows up in the dump.
      fmt::format_to(out, "{}", url ? *url : "none");
      return;
    }
    case Kind::text: {
      // Text that inherits no font is described with the body font.
      fmt::format_to(out, "{}", b.style->font ? b.style->font->description() : Font::body().description());
      if (b.drawn) {
        fmt::format_to(out, " lines {} scale {:.2f}", b.drawn->lines, b.drawn->scale);
        if (b.drawn->truncated) fmt::format_to(out, " truncated");
      }
      // The count is taken from the prepared text, after any repair and case change, so it need
      // not equal the cutting limit.
      if (b.textCut) fmt::format_to(out, " (text cut to {} bytes)", b.text.size());
      return;
    }
    default:
      return;
  }
}

// Appends `b` and what it contains to `out`; each element's detail goes to `details`, its end
// offset to `ends` (views into the text are made once it has stopped growing).
void collect(const Box& b, int depth, LayoutResult& out, std::string& details, std::vector<std::size_t>& ends) {
  // A box without a frame is left out together with everything below it.
  if (!b.placed) return;
  // This reference must not be used after the recursion at the end, which adds to the same vector.
  Element& e = out.elements.emplace_back();
  e.kind = kindName(b);
  e.id = b.id;
  e.depth = depth;
  e.frame = b.frame;
  detail(std::back_inserter(details), b);
  // Exactly one offset is pushed per element, so `ends[k]` belongs to `elements[k]`.
  ends.push_back(details.size());
  if (b.kind == Kind::link) {
    e.link = b.payload<node::Link>().url;
    // Links are listed in walking order, so an outer link comes before the links inside it.
    out.links.push_back({*e.link, b.frame});
  }
  if (b.kind == Kind::text) {
    e.text = b.text;
    if (b.drawn) {
      e.textScale = b.drawn->scale;
      e.textLines = b.drawn->lines;
      e.truncated = b.drawn->truncated;
    }
  }
  for (const Box* c : b.children) collect(*c, depth + 1, out, details, ends);
}

}  // namespace

LayoutResult readBack(const Tree& tree) {
  LayoutResult out;
  out.error = tree.error;
  if (tree.error) return out;
  out.widgetURL = tree.widgetURL;
  // A box yields at most one element, so the box count is enough room for all of them.
  out.elements.reserve(tree.boxes.size());
  auto details = std::make_shared<std::string>();
  // The 24 bytes per box is only a starting size, and the string still grows when descriptions are
  // longer.
  details->reserve(tree.boxes.size() * 24);
  std::vector<std::size_t> ends;
  ends.reserve(tree.boxes.size());
  if (tree.root) collect(*tree.root, 0, out, *details, ends);
  // The background's content starts again at depth 0, as a second top-level entry after the
  // root's.
  if (tree.containerBackground) collect(*tree.containerBackground, 0, out, *details, ends);
  std::size_t begin = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    // A description runs from the previous end to its own. With ends 14 and 20, the second element
    // gets the six characters from 14 on, and a box that wrote nothing gets an empty piece.
    out.elements[k].detail = std::string_view(*details).substr(begin, ends[k] - begin);
    begin = ends[k];
  }
  // Moving the pointer hands over ownership but leaves the string where it is, so the pieces cut
  // above stay valid.
  out.details = std::move(details);
  return out;
}

}  // namespace views::engine
