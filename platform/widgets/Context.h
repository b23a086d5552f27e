#pragma once
// The context a provider request carries: what the host is about to draw. Providers may
// ignore it.
#include "imaging/Image.h"
#include "widgets/Family.h"

namespace widgets {

struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  imaging::Size displaySize;  // points
  bool isPreview = false;     // true for the widget gallery's snapshots
};
using Context = TimelineProviderContext;

}  // namespace widgets
