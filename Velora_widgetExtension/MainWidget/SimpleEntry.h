#pragma once
// SimpleEntry: one timeline entry of the main photo widget. A value type; the host owns each
// entry once it is handed over. Fields are set once when the entry is built.
#include <memory>
#include <optional>
#include <string>

#include "Intents/ConfigurationIntent.h"
#include "foundation/Date.h"
#include "imaging/Image.h"
#include "widgets/TimelineEntry.h"

struct SimpleEntry {
  // When the entry is to be shown: the moment it was built.
  foundation::Date date;
  // The photo coloured by the look; the bundle image "placeholder" in placeholder entries;
  // the empty image when the library gave no photo.
  imaging::Image image;
  // Only timeline entries carry one (score of the hour's theme, duration 0).
  std::optional<widgets::TimelineEntryRelevance> relevance;
  // The intent the entry was built for (a fresh default one for placeholders).
  std::shared_ptr<ConfigurationIntent> configuration;
  // The photo's library identifier; "00" in placeholders; empty when there was no photo.
  std::string localIdentifier;
  // The LUT image applied ("film12.png"); empty in placeholders.
  std::string filterName;
  std::string title;
  std::string body;
  bool isBodyVisibile = true;
  // True when the library's authorization status was 3 when the entry was built; always
  // true in placeholders.
  bool myBoolAutorizzazione = true;
};
