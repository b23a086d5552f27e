#pragma once
// Velora_widgetEntryView: draws one SimpleEntry of the main widget. With access granted and a
// photo identifier it takes the photo layout (myPhotoSwiftUIView, linked to the app through
// the deep link of the photo and its look); otherwise the message layout, which says that no
// photo was found or that photo access is needed, with no link. The same tree for every
// family. Building the photo layout reads "keyGroup" from the app-group store each time.
// A value type; body() may run on any thread.
#include "MainWidget/SimpleEntry.h"
#include "views/AnyView.h"

struct Velora_widgetEntryView {
  SimpleEntry entry;
  // Set by the widget's content builder; the body reads neither.
  bool showTitle = true;
  bool showDetails = true;

  views::AnyView body() const;

  // The two layouts, for callers that want one directly.
  views::AnyView photoLayout() const;
  views::AnyView messageLayout() const;
};
