#include "MainWidget/Velora_widgetEntryView.h"

#include <optional>
#include <string>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "MainWidget/DeepLink.h"
#include "MainWidget/myPhotoSwiftUIView.h"
#include "views/Elements.h"

using namespace views;

namespace {

AnyView headerTitle() {
  return Text::localized("")
      .font(Font::custom("AvenirNext-Bold", 16))
      .multilineTextAlignment(TextAlignment::leading)
      .padding(Edge::top | Edge::leading)
      .padding(Edge::bottom, 4)
      .foregroundColor(Color::secondaryLabelColor())
      .lineLimit(3)
      .minimumScaleFactor(0.4)
      .frame(0, infinity, infinity, 50, 50, 50, Alignment::leading());
}

AnyView themeLogo() {
  return Image("logoTheme")
      .resizable()
      .aspectRatio(std::nullopt, ContentMode::fit)
      .padding(Edge::trailing)
      .frame(0, 42, 42, 0, 42, 42, Alignment::trailing())
      .clipped(false);
}

AnyView headerBar() {
  return HStack(VerticalAlignment::center, std::nullopt, {headerTitle(), themeLogo()})
      .padding(Edge::top, 4)
      .frame(0, infinity, infinity, 42, 42, 42, Alignment::leading())
      .background(Color::tertiarySystemGroupedBackgroundColor(), EdgeSet::all())
      .clipped(false)
      .shadow(Color::rgba(0, 0, 0, 0.1), 2, 0, 2);
}

AnyView messageText(bool accessGranted) {
  return Text::localized(accessGranted ? "Foto mancanti" : "Auto req")
      .font(Font::custom("AvenirNext-Medium", 16))
      .multilineTextAlignment(TextAlignment::leading)
      .padding()
      .padding(Edge::bottom, 4)
      .foregroundColor(Color::labelColor())
      .lineLimit(5)
      .minimumScaleFactor(0.4)
      .frame(0, infinity, infinity, 50, infinity, infinity, Alignment::leading());
}

}  // namespace

AnyView Velora_widgetEntryView::body() const {
  if (entry.myBoolAutorizzazione && !entry.localIdentifier.empty()) return photoLayout();
  return messageLayout();
}

AnyView Velora_widgetEntryView::photoLayout() const {
  const std::string appGroupText = mySingleSharedDataWithExtensions::shared()->metodoGetDataInAppGroup();
  myPhotoSwiftUIView photo{appGroupText, entry.image, entry.title, entry.body, true, entry.isBodyVisibile};
  return photo.body()
      .ignoresSafeArea(EdgeSet::all())
      .widgetURL(mainWidgetLink(entry.localIdentifier, entry.filterName));
}

AnyView Velora_widgetEntryView::messageLayout() const {
  return VStack(HorizontalAlignment::center, std::nullopt, {headerBar(), messageText(entry.myBoolAutorizzazione)})
      .ignoresSafeArea(EdgeSet::all());
}
