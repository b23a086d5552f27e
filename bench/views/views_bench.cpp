// The view toolkit against its goals: laying out a widget tree of a few dozen views, and a
// whole render of a medium photo widget at scale 3 beside Cairo drawing the photo alone into
// the same target. On a shared machine, bench/views/render_ratio.sh gives the steadier figures
// (fastest of interleaved repetitions).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "graphics/Handles.h"
#include "graphics/Surfaces.h"
#include "views/Elements.h"
#include "views/Layout.h"
#include "views/Render.h"
#include "views/layout/Passes.h"

namespace {

using namespace views;

// Accepts whatever size the parent offers: the minimum is 0 and the maximum unbounded, so a frame
// made with this takes the space it is given instead of its content's size. No alignment is set,
// so trees that need one spell the frame out again.
const FrameBounds kFill{.minWidth = 0,
                        .idealWidth = infinity,
                        .maxWidth = infinity,
                        .minHeight = 0,
                        .idealHeight = infinity,
                        .maxHeight = infinity};
// In points, not pixels. Multiplied by kScale it gives 364 * 3 = 1092 by 170 * 3 = 510 pixels, and
// both the toolkit render and the Cairo peers take their target from these two constants, which
// keeps their ratio meaningful.
const imaging::Size kMedium{364, 170};
constexpr double kScale = 3;

// Synthesises an opaque picture, so the benchmarks need no file or decoder. The buffer holds four
// bytes per pixel; a width or height of 0 skips the loops, so the divisions below never see a
// zero.
imaging::Image photo(int w, int h) {
  auto p = std::make_shared<imaging::PixelBuffer>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p->row(y) + x * 4;
      // A ramp from 0 that stops just short of 255: with w = 612 the last column gives 611 * 255 /
      // 612 = 254 in integer division.
      px[0] = static_cast<std::uint8_t>(x * 255 / w);
      px[1] = static_cast<std::uint8_t>(y * 255 / h);
      // Changes from pixel to pixel, unlike the two smooth ramps, and the mask keeps the value in
      // a byte when a side exceeds 256.
      px[2] = static_cast<std::uint8_t>((x ^ y) & 255);
      // Full alpha, so colour values are the same whether they are read as premultiplied or
      // straight.
      px[3] = 255;
    }
  }
  return imaging::UIImage::withPixels(p, 1);
}

// Shared by the title and the body line so that both carry the same shadow.
AnyView shadowed(AnyView v) { return v.shadow(Color::rgba(0, 0, 0, 0.4), 2, 1, 1); }

// The photo widget: a filling photo, a title and a body line, a logo in the corner.
AnyView photoWidget(const imaging::Image& image, const imaging::Image& logo, const std::string& suffix = "") {
  // Only the title takes the suffix; the body text is the same in every tree. With the default
  // empty suffix two trees hold identical texts. The negative bottom padding makes the title's box
  // 3 points shorter, which draws the body line up towards it.
  auto title = shadowed(Text("Portrait hour" + suffix)
                            .font(Font::custom("AvenirNext-Medium", 14))
                            .foregroundColor(Color::white())
                            .fontWeight(FontWeight::bold)
                            .padding(Edge::bottom, -3)
                            .minimumScaleFactor(0.78)
                            .lineLimit(1))
                   .textCase(TextCase::uppercase);
  auto body = shadowed(Text("Soft light for faces at one o'clock")
                           .font(Font::custom("AvenirNext-Medium", 12))
                           .foregroundColor(Color::white())
                           .minimumScaleFactor(0.81)
                           .lineLimit(1));
  // No top padding: the caption is pinned to the bottom leading corner, so only the three other
  // edges need a margin.
  auto caption = VStack(HorizontalAlignment::leading, std::nullopt, {title, body})
                     .padding(Edge::leading | Edge::bottom | Edge::trailing, 9);
  // The padding sits inside the frame, so the 44-point limit covers logo and padding together and
  // the logo itself comes out smaller.
  auto corner = Image(logo)
                    .resizable()
                    .padding(Edge::top | Edge::trailing)
                    .frame({.minWidth = 0,
                            .idealWidth = 44,
                            .maxWidth = 44,
                            .minHeight = 0,
                            .idealHeight = 44,
                            .maxHeight = 44,
                            .alignment = Alignment::topTrailing()});
  // A square photo filling 364 by 170 becomes 364 by 364, which is 194 points too tall. The outer
  // frame reports the offered size instead, so the overflow does not enlarge the stack and shift
  // the caption and logo that are aligned to its corners.
  auto picture = Image(image).resizable().aspectRatio(std::nullopt, ContentMode::fill).frame(kFill);
  // Two nested stacks because each has a single alignment: the inner one puts the caption at the
  // bottom leading corner, the outer one puts the logo at the top trailing corner.
  return ZStack(Alignment::topTrailing(), {ZStack(Alignment::bottomLeading(), {picture, caption}), corner})
      .ignoresSafeArea()
      .widgetURL("Velora://ABC/L0/001_film7.png_0");
}

// The predictive widget, large family, two-by-two grid: a header bar and four linked cells.
AnyView gridWidget(const imaging::Image& image) {
  // The title's frame is fixed at 50 points, while the bar around the row accepts at most 42
  // including its 4 points of top padding. The bar's own frame therefore decides how much height
  // is left for the cells.
  auto header = HStack(VerticalAlignment::center, std::nullopt,
                       {Text("Selected Filters")
                            .font(Font::custom("AvenirNext-Bold", 16))
                            .padding(Edge::top | Edge::leading)
                            .padding(Edge::bottom, 4)
                            .foregroundColor(Color::secondaryLabelColor())
                            .lineLimit(3)
                            .minimumScaleFactor(0.4)
                            .frame({.minWidth = 0,
                                    .idealWidth = infinity,
                                    .maxWidth = infinity,
                                    .minHeight = 50,
                                    .idealHeight = 50,
                                    .maxHeight = 50,
                                    .alignment = Alignment::leading()}),
                        Image("logoTheme")
                            .resizable()
                            .aspectRatio(std::nullopt, ContentMode::fit)
                            .padding(Edge::trailing)
                            .frame({.minWidth = 0,
                                    .idealWidth = 42,
                                    .maxWidth = 42,
                                    .minHeight = 0,
                                    .idealHeight = 42,
                                    .maxHeight = 42,
                                    .alignment = Alignment::trailing()})
                            .clipped(false)})
                    .padding(Edge::top, 4)
                    .frame({.minWidth = 0,
                            .idealWidth = infinity,
                            .maxWidth = infinity,
                            .minHeight = 42,
                            .idealHeight = 42,
                            .maxHeight = 42,
                            .alignment = Alignment::leading()})
                    .background(Color::tertiarySystemGroupedBackgroundColor())
                    .clipped(false)
                    .shadow(Color::rgba(0, 0, 0, 0.1), 2, 0, 2);
  auto cell = [&](int k) {
    return Link("Velora://id" + std::to_string(k) + "_film" + std::to_string(k) + ".png_" + std::to_string(k),
                ZStack({ColorFill(Color::rgba(0.5, 0.5, 0.5, 0.1)), Image(image)
                                                                        .resizable()
                                                                        .aspectRatio(std::nullopt, ContentMode::fill)
                                                                        .frame(kFill)
                                                                        .background(Color::gray())})
                    .frame({.minWidth = 0,
                            .idealWidth = infinity,
                            .maxWidth = infinity,
                            .minHeight = 0,
                            .idealHeight = 200,
                            .maxHeight = infinity})
                    .clipped(false)
                    .maskContainerRelativeShape()
                    .shadow(Color::rgba(0, 0, 0, 0.2), 2, 0, 2));
  };
  // This row has no bottom padding and the next has no top padding, so the gap between them is
  // just the stack's spacing of 11. In a height of 382 with the header at 42, the two rows share
  // 382 - 42 - 11 = 329 points.
  auto top = HStack({cell(0), cell(1)}).padding(Edge::top | Edge::leading | Edge::trailing).frame(kFill);
  auto bottom = HStack({cell(2), cell(3)}).padding(Edge::leading | Edge::bottom | Edge::trailing).frame(kFill);
  // The same limits as kFill, written out because this frame also needs a top alignment, which
  // holds the header at the upper edge if the content is shorter than the widget.
  return VStack(HorizontalAlignment::center, 0, {header, VStack(HorizontalAlignment::center, 11, {top, bottom})})
      .frame({.minWidth = 0,
              .idealWidth = infinity,
              .maxWidth = infinity,
              .minHeight = 0,
              .idealHeight = infinity,
              .maxHeight = infinity,
              .alignment = Alignment::top()});
}

// The photo and the tree are built once before the loop, so only the layout call and the release
// of its result are timed.
void BM_LayoutGridWidget(benchmark::State& state) {
  AnyView view = gridWidget(photo(256, 256));
  std::size_t elements = 0;
  for (auto _ : state) {
    LayoutResult r = layout(view, {364, 382});
    elements = r.elements.size();
    benchmark::DoNotOptimize(r);
  }
  // Counts the entries of the last layout result, not the nodes of the view tree; the tree and
  // size are fixed, so one iteration's count serves.
  state.counters["views"] = static_cast<double>(elements);
}
BENCHMARK(BM_LayoutGridWidget)->Unit(benchmark::kMicrosecond);

// The layout passes alone (resolve, measure, place), without reading the result back.
void BM_LayoutPassesGridWidget(benchmark::State& state) {
  // Same tree and size as BM_LayoutGridWidget, so the difference between the two figures is the
  // cost of reading the result back.
  AnyView view = gridWidget(photo(256, 256));
  for (auto _ : state) {
    // The tree is local to the iteration, so freeing it is part of the measured time.
    auto tree = engine::layoutTree(view, {364, 382});
    benchmark::DoNotOptimize(tree->root->frame);
  }
}
BENCHMARK(BM_LayoutPassesGridWidget)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassesPhotoWidget(benchmark::State& state) {
  // The view stays the same across iterations, so its texts repeat; this is the figure to hold
  // against the variant with new texts.
  AnyView view = photoWidget(photo(612, 612), photo(64, 64));
  for (auto _ : state) {
    auto tree = engine::layoutTree(view, kMedium);
    benchmark::DoNotOptimize(tree->root->frame);
  }
}
BENCHMARK(BM_LayoutPassesPhotoWidget)->Unit(benchmark::kMicrosecond);

// Texts never laid out before: nothing is known about them, so Pango shapes each one.
void BM_LayoutPassesPhotoWidgetNewTexts(benchmark::State& state) {
  // The images are made outside the loop to keep filling their pixels out of the timing.
  imaging::Image image = photo(612, 612), logo = photo(64, 64);
  int round = 0;
  for (auto _ : state) {
    // The title changes each round, so the tree has to be built inside the loop; unlike
    // BM_LayoutPassesPhotoWidget, this figure includes that construction.
    AnyView view = photoWidget(image, logo, " " + std::to_string(round++));
    auto tree = engine::layoutTree(view, kMedium);
    benchmark::DoNotOptimize(tree->root->frame);
  }
}
BENCHMARK(BM_LayoutPassesPhotoWidgetNewTexts)->Unit(benchmark::kMicrosecond);

void BM_LayoutPhotoWidget(benchmark::State& state) {
  AnyView view = photoWidget(photo(612, 612), photo(64, 64));
  std::size_t elements = 0;
  for (auto _ : state) {
    LayoutResult r = layout(view, kMedium);
    elements = r.elements.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["views"] = static_cast<double>(elements);
}
BENCHMARK(BM_LayoutPhotoWidget)->Unit(benchmark::kMicrosecond);

void BM_RenderMediumPhotoWidget(benchmark::State& state) {
  AnyView view = photoWidget(photo(612, 612), photo(64, 64));
  // The size is in points and the scale turns it into pixels, the same 1092 by 510 that
  // cairoPhotoAlone paints.
  RenderRequest request{.size = kMedium, .scale = kScale, .family = WidgetFamily::systemMedium, .cornerRadius = 21.67};
  for (auto _ : state) {
    RenderResult r = render(view, request);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenderMediumPhotoWidget)->Unit(benchmark::kMillisecond);

// The same render with texts never laid out before: Pango shapes each one while it is
// measured, and the drawing uses the layouts that measuring made.
void BM_RenderMediumPhotoWidgetNewTexts(benchmark::State& state) {
  imaging::Image image = photo(612, 612), logo = photo(64, 64);
  RenderRequest request{.size = kMedium, .scale = kScale, .family = WidgetFamily::systemMedium, .cornerRadius = 21.67};
  int round = 0;
  for (auto _ : state) {
    // Building the tree is timed here together with the render, whereas BM_RenderMediumPhotoWidget
    // reuses one tree.
    RenderResult r = render(photoWidget(image, logo, " " + std::to_string(round++)), request);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenderMediumPhotoWidgetNewTexts)->Unit(benchmark::kMillisecond);

// The peers: Cairo alone drawing the same photo, filling the same medium target at scale 3
// with the same filter, into a new target each time.
void cairoPhotoAlone(benchmark::State& state, bool convert) {
  imaging::Image image = photo(612, 612);
  const int W = static_cast<int>(kMedium.width * kScale), H = static_cast<int>(kMedium.height * kScale);
  for (auto _ : state) {
    // Made anew in each iteration so that the cost of the copy, or of wrapping the bytes, is
    // counted. The image is declared outside the loop and so outlives the surface that reads it in
    // place. The literal 612 here and below must match the photo's side.
    graphics::Surface source =
        convert ? graphics::cairoOrderCopy(*image->pixels(), 0, 0, 612, 612) : graphics::readingSurface(*image);
    graphics::Surface target = graphics::makeImageSurface(CAIRO_FORMAT_ARGB32, W, H);
    graphics::Context cr = graphics::makeContext(target.get());
    // Fits the photo's width: 1092 / 612 is about 1.784, which makes the square photo 1092 pixels
    // tall and covers the 510-pixel target. This relies on the target being wider than it is tall.
    double s = static_cast<double>(W) / 612;
    cairo_scale(cr.get(), s, s);
    // The offset is in photo units because the scale is already set: H / s is about 285.8, so y is
    // (285.8 - 612) / 2, about -163.1, or -291 pixels. That centres the photo and cuts equal
    // strips from top and bottom.
    cairo_set_source_surface(cr.get(), source.get(), 0, (H / s - 612) / 2);
    // Filter and extend belong to the pattern that setting the source has just created, so they
    // must come after it; set earlier, they would apply to the previous source.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // Samples beyond the photo repeat its edge pixels, so filtering does not blend the borders
    // with transparency.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    cr.reset();
    // Cairo requires a flush before the surface's memory is read directly, and it also brings any
    // pending drawing into the timed iteration.
    cairo_surface_flush(target.get());
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target.get()));
  }
}

// The photo arrives in the platform's pixel layout, as the toolkit gets it, and is copied
// into Cairo's own layout each time, as a Cairo program must to draw it in its colours.
void BM_CairoPhotoAlone(benchmark::State& state) { cairoPhotoAlone(state, true); }
BENCHMARK(BM_CairoPhotoAlone)->Unit(benchmark::kMillisecond);

// The strictest peer: the photo's bytes read in place, no copy at all (the toolkit's own way).
void BM_CairoPhotoAloneInPlace(benchmark::State& state) { cairoPhotoAlone(state, false); }
BENCHMARK(BM_CairoPhotoAloneInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
