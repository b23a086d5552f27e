#include "views/layout/Readback.h"

#include <fmt/format.h>

namespace views::engine {

namespace {

const char* alignmentName(Alignment a) {
  static const char* names[3][3] = {{"topLeading", "top", "topTrailing"},
                                    {"leading", "center", "trailing"},
                                    {"bottomLeading", "bottom", "bottomTrailing"}};
  return names[static_cast<int>(a.vertical)][static_cast<int>(a.horizontal)];
}

std::string length(std::optional<double> v) {
  if (!v) return "-";
  if (*v == infinity) return "inf";
  return fmt::format("{:g}", *v);
}

std::string edges(EdgeSet e) {
  if (e == EdgeSet::all()) return "all";
  std::string s;
  auto add = [&](Edge edge, const char* name) {
    if (!e.contains(edge)) return;
    if (!s.empty()) s += ",";
    s += name;
  };
  add(Edge::top, "top");
  add(Edge::leading, "leading");
  add(Edge::bottom, "bottom");
  add(Edge::trailing, "trailing");
  return s.empty() ? "none" : s;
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

std::string detail(const Box& b) {
  switch (b.kind) {
    case Kind::image: {
      const auto& i = b.payload<node::Image>();
      std::string name = std::holds_alternative<std::string>(i.source) ? std::get<std::string>(i.source) : "";
      return fmt::format("{}{}{}", name.empty() ? "" : "\"" + name + "\" ", b.image ? "" : "(nothing) ",
                         i.resizable ? "resizable" : "");
    }
    case Kind::symbol:
      return std::get<SystemSymbol>(b.payload<node::Image>().source) == SystemSymbol::photoFill
                 ? "\"photo.fill\""
                 : "\"play.rectangle.fill\"";
    case Kind::fill:
      return b.payload<node::Fill>().color.description();
    case Kind::stack:
      return b.stackAxis == node::Axis::depth ? alignmentName(b.alignment)
                                              : fmt::format("{} spacing {:g}", alignmentName(b.alignment), b.spacing);
    case Kind::link:
      return b.payload<node::Link>().url;
    case Kind::fixedFrame: {
      const auto& f = b.payload<node::FixedFrame>();
      return fmt::format("width {} height {} {}", length(f.width), length(f.height), alignmentName(f.alignment));
    }
    case Kind::flexibleFrame: {
      const auto& f = b.payload<node::FlexibleFrame>();
      return fmt::format("width {}/{}/{} height {}/{}/{} {}", length(f.minWidth), length(f.idealWidth),
                         length(f.maxWidth), length(f.minHeight), length(f.idealHeight), length(f.maxHeight),
                         alignmentName(f.alignment));
    }
    case Kind::padding: {
      const auto& p = b.payload<node::Padding>();
      return fmt::format("{} {:g}", edges(p.edges), p.length);
    }
    case Kind::aspectRatio: {
      const auto& a = b.payload<node::AspectRatio>();
      return fmt::format("{} {}", length(a.ratio), a.mode == ContentMode::fit ? "fit" : "fill");
    }
    case Kind::background:
      return b.payload<node::Background>().color.description();
    case Kind::clip:
      return b.payload<node::Clip>().antialiased ? "antialiased" : "aliased";
    case Kind::shadow: {
      const auto& s = b.payload<node::Shadow>();
      return fmt::format("{} radius {:g} x {:g} y {:g}", s.color.description(), s.radius, s.x, s.y);
    }
    case Kind::ignoresSafeArea:
      return edges(b.payload<node::IgnoresSafeArea>().edges);
    case Kind::widgetURL: {
      const auto& url = b.payload<node::WidgetURL>().url;
      return url ? *url : "none";
    }
    case Kind::text: {
      std::string s = b.style->font ? b.style->font->description() : Font::body().description();
      if (b.drawn) {
        s += fmt::format(" lines {} scale {:.2f}", b.drawn->lines, b.drawn->scale);
        if (b.drawn->truncated) s += " truncated";
      }
      if (b.textCut) s += fmt::format(" (text cut to {} bytes)", b.text.size());
      return s;
    }
    default:
      return "";
  }
}

void collect(const Box& b, int depth, LayoutResult& out) {
  if (!b.placed) return;
  Element e;
  e.kind = kindName(b);
  e.id = b.id;
  e.depth = depth;
  e.frame = b.frame;
  e.detail = detail(b);
  if (b.kind == Kind::link) {
    e.link = b.payload<node::Link>().url;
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
  out.elements.push_back(std::move(e));
  for (const Box* c : b.children) collect(*c, depth + 1, out);
}

}  // namespace

LayoutResult readBack(const Tree& tree) {
  LayoutResult out;
  out.error = tree.error;
  if (tree.error) return out;
  out.widgetURL = tree.widgetURL;
  if (tree.root) collect(*tree.root, 0, out);
  if (tree.containerBackground) collect(*tree.containerBackground, 0, out);
  return out;
}

}  // namespace views::engine
