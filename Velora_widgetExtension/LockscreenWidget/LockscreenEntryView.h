#pragma once
// LockscreenEntryView: how many photos and videos the library holds, side by side under
// their symbols, or the theme logo and a request for camera-roll access. The body reads the
// authorization status and counts the assets anew at every evaluation (synchronous library
// calls on the rendering thread); the entry is not read. One tree for every family.
#include "LockscreenWidget/LockSimpleEntry.h"
#include "views/AnyView.h"

struct LockscreenEntryView {
  LockSimpleEntry entry;

  views::AnyView body() const;
};
