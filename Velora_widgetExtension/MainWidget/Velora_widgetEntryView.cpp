/*
 * Chooses between the photo layout and a text message for one timeline entry, and wraps either so
 * that it reaches the widget's edges. The choice needs both library access and a non-empty photo
 * identifier, so an entry whose image is missing still takes the photo layout.
 */
#include "MainWidget/Velora_widgetEntryView.h"

#include <optional>
#include <string>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "MainWidget/myPhotoSwiftUIView.h"
#include "PhotoManager/DeepLink.h"
#include "WidgetViews/HeaderBar.h"
#include "views/Elements.h"

using namespace views;

AnyView Velora_widgetEntryView::body() const {
  if (entry.myBoolAutorizzazione && !entry.localIdentifier.empty()) return photoLayout();
  return messageLayout();
}

AnyView Velora_widgetEntryView::photoLayout() const {
  const std::string appGroupText = mySingleSharedDataWithExtensions::shared()->metodoGetDataInAppGroup();
  // The literal true always shows the title, while the body line follows the entry's own flag.
  myPhotoSwiftUIView photo{appGroupText, entry.image, entry.title, entry.body, true, entry.isBodyVisibile};
  return photo.body()
      .ignoresSafeArea(EdgeSet::all())
      .widgetURL(deepLinkURL(entry.localIdentifier, entry.filterName, 0));
}

// Missing access is reported first: without it the text is "Auto req" even when the entry carries
// an identifier.
AnyView Velora_widgetEntryView::messageLayout() const {
  // The header's title is the text of the empty key: nothing, unless a catalogue maps it.
  AnyView message = messageText(entry.myBoolAutorizzazione ? "Foto mancanti" : "Auto req", 0.4, infinity);
  return VStack(HorizontalAlignment::center, std::nullopt, {headerBar(""), message}).ignoresSafeArea(EdgeSet::all());
}
