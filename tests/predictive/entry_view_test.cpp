// The predictive entry view laid out at each family's size: which slots it draws, where, and
// where they link; the two message sentences; the empty photo area of the fixed entries.
#include <algorithm>
#include <string>
#include <vector>

#include "PredictiveFixture.h"
#include "PredictiveWidget/PredictiveFiltersEntryView.h"
#include "PredictiveWidget/PredictiveProvider.h"
#include "views/Layout.h"
#include "widgets/Family.h"

using namespace predictivetest;
using widgets::WidgetFamily;

namespace {

// Builds entries by hand, lays out the entry view's body at a family's size and compares the links
// and texts in the result with fixed expectations. entryWith fills an entry from the lists below,
// laidOut runs the layout, and urls and texts reduce the result to plain strings. Placement is
// checked through the link frames alone, with tolerances and relations instead of exact
// coordinates, so small spacing changes do not break the cases.
const std::vector<std::string> kIds = {"ABC/L0/001", "DEF/L0/001", "GHI/L0/001"};
const std::vector<std::string> kLooks = {"film7.png", "film12.png", "film3.png", "film40.png"};
const std::vector<std::string> kLinks = {"Velora://ABC/L0/001_film7.png_0", "Velora://DEF/L0/001_film12.png_1",
                                         "Velora://GHI/L0/001_film3.png_2"};
constexpr const char* kAccessText = "Allow access to your photos to see them here.";
constexpr const char* kNoPhotosText = "No photos found. Take a few photos and they will show up here.";

// `photos` may be at most 3, because kIds is indexed without a check. All four looks are set
// whatever the photo count, so the looks alone never limit what is drawn here.
PredictiveEntry entryWith(std::int64_t n, std::size_t photos, bool access = true) {
  PredictiveEntry entry;
  entry.numeroFiltri = n;
  for (std::size_t k = 0; k < photos; ++k) {
    entry.arrImages.push_back(solidPhoto(static_cast<std::uint8_t>(60 * k)));
    entry.arrIds.push_back(kIds[k]);
  }
  entry.arrFilters = kLooks;
  entry.myBoolAutorizzazione = access;
  return entry;
}

// A layout error is reported with EXPECT and not ASSERT, since ASSERT can only be used in
// functions returning void; the caller still gets the result and goes on with its own checks.
views::LayoutResult laidOut(const PredictiveEntry& entry, WidgetFamily family) {
  views::LayoutResult result =
      views::layout(PredictiveFiltersEntryView{entry, family}.body(), widgets::metrics(family).size);
  EXPECT_FALSE(result.error) << result.error.value_or("");
  return result;
}

std::vector<std::string> urls(const views::LayoutResult& result) {
  std::vector<std::string> found;
  for (const auto& link : result.links) found.push_back(link.url);
  return found;
}

std::vector<std::string> texts(const views::LayoutResult& result) {
  std::vector<std::string> found;
  for (const auto& element : result.elements)
    if (element.text) found.push_back(*element.text);
  return found;
}

double right(const imaging::Rect& r) { return r.x + r.width; }
double bottom(const imaging::Rect& r) { return r.y + r.height; }
// Order matters in both helpers: `a` must end at or before the start of `b`, so swapped or
// overlapping slots fail. The other coordinate may differ by less than 1, which absorbs rounding.
bool sameRow(const imaging::Rect& a, const imaging::Rect& b) { return std::abs(a.y - b.y) < 1 && right(a) <= b.x; }
bool sameColumn(const imaging::Rect& a, const imaging::Rect& b) { return std::abs(a.x - b.x) < 1 && bottom(a) <= b.y; }

class PredictiveViewTest : public ::testing::Test {
 protected:
  // Runs once before the first case. The expected sentences are the English ones, so the language
  // and the main bundle must be set before a view is laid out.
  static void SetUpTestSuite() { useWidgetBundleAndUtc(); }
};

// Which slots each family and slot count draws, in tree order, with their links.
TEST_F(PredictiveViewTest, SlotsDrawnByFamilyAndCountLinkToPhotoLookAndPosition) {
  struct Case {
    WidgetFamily family;
    std::int64_t n;
    std::size_t photos;
    std::size_t linksDrawn;
  };
  // The medium family draws n slots, limited by the photos: n = 5 with 3 photos gives 3, n = 1
  // gives 1. In the two larger families n = 1 does not mean one slot: 3 photos still give 3 links,
  // and 2 photos give 2.
  for (const Case& c : {Case{WidgetFamily::systemMedium, 3, 3, 3}, Case{WidgetFamily::systemMedium, 5, 3, 3},
                        Case{WidgetFamily::systemMedium, 2, 3, 2}, Case{WidgetFamily::systemMedium, 1, 3, 1},
                        Case{WidgetFamily::systemLarge, 4, 3, 3}, Case{WidgetFamily::systemLarge, 3, 3, 3},
                        Case{WidgetFamily::systemLarge, 3, 1, 1}, Case{WidgetFamily::systemLarge, 2, 3, 2},
                        Case{WidgetFamily::systemLarge, 1, 3, 3}, Case{WidgetFamily::systemExtraLarge, 4, 3, 3},
                        Case{WidgetFamily::systemExtraLarge, 3, 3, 3}, Case{WidgetFamily::systemExtraLarge, 1, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << widgets::familyName(c.family) << " n=" << c.n << " photos=" << c.photos);
    const auto result = laidOut(entryWith(c.n, c.photos), c.family);
    // Comparing with the first linksDrawn items checks count, order and content together, so an
    // extra or swapped slot fails too.
    EXPECT_EQ(urls(result), std::vector<std::string>(kLinks.begin(), kLinks.begin() + c.linksDrawn));
    // A link that is present but squeezed to almost nothing would pass the comparison above; the
    // area check catches it.
    for (const auto& link : result.links) EXPECT_GT(link.frame.width * link.frame.height, 100) << link.url;
  }
}

TEST_F(PredictiveViewTest, ArrangementsPlaceTheSlotsAsRowColumnOrGrid) {
  {
    SCOPED_TRACE("medium: one row whatever n");
    const auto result = laidOut(entryWith(4, 3), WidgetFamily::systemMedium);
    ASSERT_EQ(result.links.size(), 3u);
    EXPECT_TRUE(sameRow(result.links[0].frame, result.links[1].frame));
    EXPECT_TRUE(sameRow(result.links[1].frame, result.links[2].frame));
  }
  for (WidgetFamily family : {WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
    SCOPED_TRACE(widgets::familyName(family));
    const double width = widgets::metrics(family).size.width;
    {
      // Slot 3 has no photo: it draws nothing and takes no space, so slot 2 has the bottom row.
      const auto grid = laidOut(entryWith(4, 3), family);
      ASSERT_EQ(grid.links.size(), 3u);
      EXPECT_TRUE(sameRow(grid.links[0].frame, grid.links[1].frame));
      EXPECT_TRUE(sameColumn(grid.links[0].frame, grid.links[2].frame));
      // Slot 2 starts at the same x as slot 0, so a right edge further out means it is wider and
      // has taken the room of the missing fourth slot.
      EXPECT_GT(right(grid.links[2].frame), right(grid.links[0].frame));
    }
    {
      const auto bigAndColumn = laidOut(entryWith(3, 3), family);
      ASSERT_EQ(bigAndColumn.links.size(), 3u);
      const auto& big = bigAndColumn.links[0].frame;
      EXPECT_TRUE(sameColumn(bigAndColumn.links[1].frame, bigAndColumn.links[2].frame));
      EXPECT_LT(right(big), bigAndColumn.links[1].frame.x);
      // Two cells stacked beside the big slot make it about twice as high as one of them; 1.5
      // leaves room for spacing while still ruling out equal heights.
      EXPECT_GT(big.height, 1.5 * bigAndColumn.links[1].frame.height);
    }
    {
      const auto onePhoto = laidOut(entryWith(3, 1), family);
      ASSERT_EQ(onePhoto.links.size(), 1u);
      // With one photo the side column has nothing to draw but must keep its half, so slot 0 may
      // not spread over the full width. The extra 1 allows for rounding.
      EXPECT_LT(right(onePhoto.links[0].frame), width / 2 + 1) << "slot 0 on the left, the column empty";
    }
    {
      const auto row = laidOut(entryWith(2, 3), family);
      ASSERT_EQ(row.links.size(), 2u);
      EXPECT_TRUE(sameRow(row.links[0].frame, row.links[1].frame));
    }
  }
}

TEST_F(PredictiveViewTest, MessageReplacesThePhotoArea) {
  struct Case {
    PredictiveEntry entry;
    const char* text;
  };
  PredictiveEntry noPhotos = entryWith(3, 0);
  // The first two cases differ only in their photos and expect the same sentence: missing access
  // wins over both having photos and having none. The no-photos sentence needs access to be
  // granted.
  for (const Case& c : {Case{entryWith(3, 3, false), kAccessText}, Case{entryWith(3, 0, false), kAccessText},
                        Case{noPhotos, kNoPhotosText}}) {
    for (WidgetFamily family :
         {WidgetFamily::systemMedium, WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
      SCOPED_TRACE(testing::Message() << widgets::familyName(family) << " " << c.text);
      const auto result = laidOut(c.entry, family);
      EXPECT_TRUE(result.links.empty());
      EXPECT_EQ(texts(result), (std::vector<std::string>{"Selected Filters", c.text}));
    }
  }
}

// The placeholder (three empty images) and the fallback snapshot (one) carry no identifiers:
// the header bar over an empty photo area.
TEST_F(PredictiveViewTest, FixedEntriesShowTheHeaderOverAnEmptyPhotoArea) {
  PredictiveEntry fallback;
  fallback.numeroFiltri = 4;
  // One empty image is not the same as no images: an entry with an empty list gets the no-photos
  // sentence above, while this one must show the header alone.
  fallback.arrImages = {imaging::UIImage::empty()};
  for (const PredictiveEntry& entry : {PredictiveProvider().placeholder({}), fallback}) {
    for (WidgetFamily family :
         {WidgetFamily::systemMedium, WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
      SCOPED_TRACE(widgets::familyName(family));
      const auto result = laidOut(entry, family);
      EXPECT_TRUE(result.links.empty());
      EXPECT_EQ(texts(result), std::vector<std::string>{"Selected Filters"});
    }
  }
}

}  // namespace
