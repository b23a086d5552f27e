/*
 * Splits an image with cap insets into at most nine parts and paints them with Cairo. slices turns
 * the insets into whole-pixel cuts of the image, derives the matching cuts of the frame from those
 * pixel counts and the context's matrix, then pairs the two grids cell by cell. drawSlices paints
 * that list, so the context needs the same matrix in both calls for the cuts to stay on device
 * pixels.
 */
#include "views/render/Slices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/Handles.h"

namespace views::paint {

namespace {

// Negative and non-finite insets count as no cap, so neither reaches the arithmetic below.
double usable(double inset) { return std::isfinite(inset) ? std::max(0.0, inset) : 0.0; }

// The two caps of one side, in whole source pixels, shrunk alike when they overlap.
std::array<int, 2> sourceCaps(double first, double second, int pixels) {
  if (first + second > pixels) {
    const double f = pixels / (first + second);
    first *= f;
    second *= f;
  }
  const int a = std::clamp(static_cast<int>(std::lround(first)), 0, pixels);
  // The second cap gets at most what the first left: 2.5 and 2.5 over 5 pixels both round to 3,
  // and the clamp makes the second 2.
  const int b = std::clamp(static_cast<int>(std::lround(second)), 0, pixels - a);
  return {a, b};
}

// The four boundaries of one side in user space: the frame's edges and, between them, the
// caps' inner edges, on whole device pixels. The caps shrink alike when the frame is too
// short for them, and grow alike to fill it when they hold the whole image (nothing is left
// to stretch between them). Along this axis device = user * scale + offset.
std::array<double, 4> destinationEdges(double origin, double length, double firstCap, double secondCap,
                                       bool middleEmpty, double scale, double offset) {
  // Caps of 20 and 20 shrink to 15 each in a frame of 30, and with no middle grow to 30 each in
  // one of 60. As the length is positive, a zero sum never reaches the division.
  if (firstCap + secondCap > length || (middleEmpty && firstCap + secondCap > 0)) {
    const double f = length / (firstCap + secondCap);
    firstCap *= f;
    secondCap *= f;
  }
  // Rounds in device space and maps back: with scale 2 and offset 0.5, 10.3 goes to 21.1, then 21,
  // then 10.25.
  auto snap = [&](double v) { return (std::round(v * scale + offset) - offset) / scale; };
  const double end = origin + length;
  double inner0 = std::clamp(snap(origin + firstCap), origin, end);
  double inner1 = std::clamp(snap(end - secondCap), inner0, end);
  // Without a cap the boundary must go back to the frame's edge. An origin of 0.6 at scale 1 would
  // snap to 1, and as the cap's empty source part is dropped, 0.4 would stay unpainted.
  if (firstCap == 0) inner0 = origin;
  if (secondCap == 0) inner1 = end;
  return {origin, inner0, inner1, end};
}

}  // namespace

std::vector<Slice> slices(cairo_t* cr, int pixelWidth, int pixelHeight, double imageScale, const EdgeInsets& caps,
                          const imaging::Rect& frame) {
  std::vector<Slice> out;
  if (pixelWidth <= 0 || pixelHeight <= 0 || !(imageScale > 0) || !(frame.width > 0 && frame.height > 0)) return out;
  const auto [left, right] =
      sourceCaps(usable(caps.leading) * imageScale, usable(caps.trailing) * imageScale, pixelWidth);
  const auto [top, bottom] = sourceCaps(usable(caps.top) * imageScale, usable(caps.bottom) * imageScale, pixelHeight);
  const std::array<double, 4> sx{0.0, static_cast<double>(left), static_cast<double>(pixelWidth - right),
                                 static_cast<double>(pixelWidth)};
  const std::array<double, 4> sy{0.0, static_cast<double>(top), static_cast<double>(pixelHeight - bottom),
                                 static_cast<double>(pixelHeight)};

  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const std::array<double, 4> dx = destinationEdges(frame.x, frame.width, left / imageScale, right / imageScale,
                                                    left + right == pixelWidth, m.xx, m.x0);
  const std::array<double, 4> dy = destinationEdges(frame.y, frame.height, top / imageScale, bottom / imageScale,
                                                    top + bottom == pixelHeight, m.yy, m.y0);

  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      Slice s{{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
              {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}};
      if (s.source.width > 0 && s.source.height > 0 && s.destination.width > 0 && s.destination.height > 0) {
        out.push_back(s);
      }
    }
  }
  return out;
}

void drawSlices(cairo_t* cr, cairo_surface_t* surface, const std::vector<Slice>& parts) {
  for (const Slice& s : parts) {
    graphics::Surface part = graphics::makeSubsurface(surface, s.source.x, s.source.y, s.source.width, s.source.height);
    graphics::Pattern pattern = part ? graphics::makeSurfacePattern(part.get()) : nullptr;
    if (!pattern) continue;
    cairo_matrix_t m;
    // The pattern matrix maps user space to the part's own pixels: for a destination at x 10, 40
    // wide, and 20 source pixels, x 30 reads (30 - 10) * 0.5 = 10.
    cairo_matrix_init_scale(&m, s.source.width / s.destination.width, s.source.height / s.destination.height);
    cairo_matrix_translate(&m, -s.destination.x, -s.destination.y);
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern.get());
    cairo_rectangle(cr, s.destination.x, s.destination.y, s.destination.width, s.destination.height);
    cairo_fill(cr);
  }
}

}  // namespace views::paint
