/*
 * Draws the widget's single row from the photo library's state at the time of the call. The
 * authorization status picks one of two layouts: two columns of symbol and count, or the logo
 * beside a text. Small helpers build the pieces, and the body adds the container background where
 * the system has one.
 */
#include "LockscreenWidget/LockscreenEntryView.h"

#include <cstddef>
#include <optional>
#include <string>

#include "foundation/Bundle.h"
#include "photos/PHAsset.h"
#include "photos/PHFetchOptions.h"
#include "photos/PHPhotoLibrary.h"
#include "views/Elements.h"
#include "widgets/SystemVersion.h"

using namespace views;

namespace {

constexpr int kMediaTypeImage = 1;
constexpr int kMediaTypeVideo = 2;

// A fresh fetch's count at every drawing, counted by the index (the assets are never made).
std::size_t assetCount(int mediaType) {
  photos::PHFetchOptions options;
  return photos::PHAsset::countAssetsWithMediaType(mediaType, options);
}

// No explicit ratio is given, so the symbol keeps its own proportions while it is fitted into a
// frame of at most 18 points a side.
AnyView icon(const std::string& symbol) {
  return Image::system(symbol)
      .resizable()
      .aspectRatio(std::nullopt, ContentMode::fit)
      .frame(13, 18, 18, 13, 18, 18, Alignment::center())
      .clipped(false);
}

// A long count stays on one line and shrinks to fit, down to half size (16 to 8 points).
AnyView countText(std::size_t count) {
  return Text(std::to_string(count))
      .font(Font::system(16, FontWeight::bold, FontDesign::rounded))
      .multilineTextAlignment(TextAlignment::center)
      .lineLimit(1)
      .minimumScaleFactor(0.5);
}

AnyView column(const std::string& symbol, std::size_t count) {
  return VStack(HorizontalAlignment::center, std::nullopt,
                {icon(symbol), Spacer().frame(std::nullopt, 4.0, Alignment::center()), countText(count)});
}

// Runs two library counts at each evaluation, one per media type, so it is called only once access
// is known to be granted.
AnyView countsLayout() {
  return HStack(VerticalAlignment::center, std::nullopt,
                {column("photo.fill", assetCount(kMediaTypeImage)), Divider(),
                 column("play.rectangle.fill", assetCount(kMediaTypeVideo))});
}

AnyView accessLayout() {
  AnyView logo = Image("logoTheme")
                     .resizable()
                     .aspectRatio(std::nullopt, ContentMode::fit)
                     .frame(22, 42, 42, 22, 42, 42, Alignment::center())
                     .clipped(false);
  // The scale factor lets a long translation shrink to a tenth of its size to fit beside the logo.
  AnyView label = Label(foundation::NSLocalizedString("auto_rullino_widget"), "")
                      .minimumScaleFactor(0.1)
                      .font(Font::system(15, FontWeight::bold, FontDesign::rounded));
  return HStack(VerticalAlignment::center, std::nullopt, {logo, Divider(), label});
}

}  // namespace

AnyView LockscreenEntryView::body() const {
  // Only full authorization counts; limited access is a different status and gets the access
  // layout.
  const bool authorized = photos::PHPhotoLibrary::authorizationStatus() == photos::PHAuthorizationStatusAuthorized;
  AnyView row = authorized ? countsLayout() : accessLayout();
  if (!widgets::systemVersionAtLeast(17.0)) return row;
  // From 17.0 widgets are expected to declare a container background; an empty view meets that
  // without drawing anything.
  return row.containerBackground(ContainerBackgroundPlacement::widget, Alignment::center(), EmptyView());
}
