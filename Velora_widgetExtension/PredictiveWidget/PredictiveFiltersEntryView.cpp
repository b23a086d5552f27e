/*
 * Turns one PredictiveEntry into a view tree. body() puts the header bar above either a message or
 * photoArea(), which picks an arrangement and asks photoSlot() for each position. photoSlot()
 * pairs the image, identifier and look name at that index, draws the image through CellaFoto and
 * wraps it in a link. Nothing is written back to the entry, so drawing it again gives the same
 * tree.
 */
#include "PredictiveWidget/PredictiveFiltersEntryView.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PhotoManager/DeepLink.h"
#include "WidgetViews/HeaderBar.h"
#include "views/Elements.h"
#include "widgets/SystemVersion.h"

using namespace views;

namespace {

// A minimum of 0 and a maximum of infinity on both axes let siblings wrapped this way share the
// space of their stack.
AnyView fillFrame(const AnyView& view) {
  return view.frame(0, infinity, infinity, 0, infinity, infinity, Alignment::center());
}

}  // namespace

AnyView CellaFoto::body() const {
  AnyView photo =
      Image(image ? image : imaging::UIImage::empty()).resizable().aspectRatio(std::nullopt, ContentMode::fill);
  photo = fillFrame(photo).background(Color::gray(), EdgeSet::all());
  // The shadow comes after the mask, so it follows the rounded outline instead of being cut off by
  // it.
  return ZStack(Alignment::center(), {ColorFill(Color::rgba(0.5, 0.5, 0.5, 0.1)), photo})
      .frame(0, infinity, infinity, 0, 200, infinity, Alignment::center())
      .clipped(false)
      .maskContainerRelativeShape()
      .shadow(Color::rgba(0, 0, 0, 0.2), 2, 0, 2);
}

std::optional<AnyView> PredictiveFiltersEntryView::photoSlot(long k) const {
  if (k < 0) return std::nullopt;
  const auto index = static_cast<std::size_t>(k);
  // The lists may differ in length: with 3 images, 3 identifiers and 2 look names, slot 2 yields
  // nothing.
  if (index >= entry.arrImages.size() || index >= entry.arrIds.size() || index >= entry.arrFilters.size())
    return std::nullopt;
  AnyView cell = CellaFoto{"", entry.arrImages[index]}.body();
  // The identifiers and look names the library and the catalogue make always form a URL.
  auto link = deepLinkURL(entry.arrIds[index], entry.arrFilters[index], k);
  // Without a URL the photo is still shown, just not as a link.
  if (!link) return cell;
  return Link(*link, cell);
}

AnyView PredictiveFiltersEntryView::photoArea() const {
  const std::int64_t n = entry.numeroFiltri;
  auto slot = [this](long k) { return AnyView(photoSlot(k)); };

  if (family == WidgetFamily::systemMedium) {
    // Slots past the lists draw nothing, so the row stops where the data stops.
    const long available =
        static_cast<long>(std::max({entry.arrImages.size(), entry.arrIds.size(), entry.arrFilters.size()}));
    // Clamped in 64 bits before narrowing to int: n = 10 with 4 photos gives 4, and n = -1 gives
    // 0.
    const int count = static_cast<int>(std::clamp<std::int64_t>(n, 0, available));
    // ForEach makes its views when laid out, after this view is gone: it keeps its own copy.
    auto lateSlot = [view = *this](int k) { return AnyView(view.photoSlot(k)); };
    return fillFrame(HStack(VerticalAlignment::center, std::nullopt, {ForEach(0, count, lateSlot)}).padding());
  }
  if (n == 3) {
    AnyView big = fillFrame(slot(0).padding(Edge::top | Edge::leading | Edge::bottom));
    AnyView column = fillFrame(VStack(HorizontalAlignment::center, std::nullopt, {slot(1), slot(2)})
                                   .padding(Edge::top | Edge::bottom | Edge::trailing));
    return HStack(VerticalAlignment::center, 11, {big, column});
  }
  if (n == 2) return fillFrame(HStack(VerticalAlignment::center, std::nullopt, {slot(0), slot(1)}).padding());
  // Every count other than 2 or 3 lands here, in a two by two grid that draws slots 0 to 3 at
  // most.
  AnyView top = fillFrame(HStack(VerticalAlignment::center, std::nullopt, {slot(0), slot(1)})
                              .padding(Edge::top | Edge::leading | Edge::trailing));
  AnyView bottom = fillFrame(HStack(VerticalAlignment::center, std::nullopt, {slot(2), slot(3)})
                                 .padding(Edge::leading | Edge::bottom | Edge::trailing));
  return VStack(HorizontalAlignment::center, 11, {top, bottom});
}

AnyView PredictiveFiltersEntryView::body() const {
  // Access is tested before the images, so an entry lacking both shows the access message.
  AnyView content = !entry.myBoolAutorizzazione ? messageText("Auto req", 0.8, 200)
                    : entry.arrImages.empty()   ? messageText("Foto mancanti", 0.8, 200)
                                                : photoArea();
  AnyView root = VStack(HorizontalAlignment::center, 0, {headerBar("Selected Filters"), content})
                     .frame(0, infinity, infinity, 0, infinity, infinity, Alignment::top());
  if (!widgets::systemVersionAtLeast(17.0)) return root;
  return root.containerBackground(ContainerBackgroundPlacement::widget, Alignment::center(), EmptyView());
}
