#pragma once
// PredictiveFiltersEntryView: the predictive widget's content for one entry, drawn for the
// family the host renders. A header bar, then one of: the access-required sentence, the
// no-photos sentence, or the photo area whose arrangement depends on the family and on the
// entry's number of slots. Each photo slot links to its photo under its look. Builds the tree
// from its fields alone; no library access, no filtering.
#include <optional>
#include <string>

#include "PredictiveWidget/PredictiveEntry.h"
#include "views/AnyView.h"
#include "views/Environment.h"

struct PredictiveFiltersEntryView {
  PredictiveEntry entry;
  views::WidgetFamily family = views::WidgetFamily::systemMedium;

  views::AnyView body() const;
  // Slot k: a link to "Velora://" + arrIds[k] + "_" + arrFilters[k] + "_" + k labelled with
  // the photo's cell, or nothing when any of the three lists has no position k.
  std::optional<views::AnyView> photoSlot(long k) const;

 private:
  views::AnyView photoArea() const;
};

// One photo cell: the photo filling a softly tinted tile, clipped to the container's rounded
// shape, with a shadow. `imageName` is kept, never drawn.
struct CellaFoto {
  std::string imageName;
  imaging::Image image;

  views::AnyView body() const;
};
