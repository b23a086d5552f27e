#pragma once
// Plain layout values of the view toolkit: proposals, alignments, edge sets, content modes and
// the toolkit's default amounts. All lengths are in points.
#include <cstdint>
#include <limits>
#include <optional>

#include "imaging/Image.h"

namespace views {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// The toolkit's default amounts: padding() without a length insets by kDefaultPadding, a
// stack without a spacing puts kDefaultSpacing between neighbours, Spacer() without a minimum
// length is never shorter than kDefaultSpacerLength.
inline constexpr double kDefaultPadding = 16;
inline constexpr double kDefaultSpacing = 8;
inline constexpr double kDefaultSpacerLength = 8;
// Thickness of a Divider's line.
inline constexpr double kDividerThickness = 0.5;
// No laid-out size is larger than this in either direction; an infinite request (a flexible
// frame with infinite maximum under an infinite proposal) is held to it.
inline constexpr double kMaxLength = 100000;

// A size offered to a view: a missing dimension asks for the view's ideal size, 0 for its
// minimum, infinity for its maximum.
struct Proposal {
  std::optional<double> width;
  std::optional<double> height;
  bool operator==(const Proposal&) const = default;
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  bool operator==(const Alignment&) const = default;

  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
  static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
  static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
  static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
  static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
};

// A set of edges; combine with |: Edge::top | Edge::leading.
enum class Edge : std::uint8_t { top = 1, leading = 2, bottom = 4, trailing = 8 };
struct EdgeSet {
  std::uint8_t bits = 0;
  constexpr EdgeSet() = default;
  constexpr EdgeSet(Edge e) : bits(static_cast<std::uint8_t>(e)) {}
  constexpr explicit EdgeSet(std::uint8_t b) : bits(b) {}
  constexpr bool contains(Edge e) const { return bits & static_cast<std::uint8_t>(e); }
  static constexpr EdgeSet all() { return EdgeSet(std::uint8_t{15}); }
  static constexpr EdgeSet horizontal() { return EdgeSet(std::uint8_t{2 | 8}); }
  static constexpr EdgeSet vertical() { return EdgeSet(std::uint8_t{1 | 4}); }
  bool operator==(const EdgeSet&) const = default;
};
constexpr EdgeSet operator|(EdgeSet a, EdgeSet b) { return EdgeSet(static_cast<std::uint8_t>(a.bits | b.bits)); }
constexpr EdgeSet operator|(Edge a, Edge b) { return EdgeSet(a) | EdgeSet(b); }

// Lengths in from each edge of a rectangle.
struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

enum class ContentMode { fit, fill };
enum class TextAlignment { leading, center, trailing };
enum class TextCase { uppercase, lowercase };

}  // namespace views
