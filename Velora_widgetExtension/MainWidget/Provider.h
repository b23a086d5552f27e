#pragma once
// Provider: the main photo widget's intent timeline provider. Keeps no state: what persists
// between requests lives in mySinglePhotoManagerWidget::shared(). Every request runs
// synchronously on the calling thread and calls its completion exactly once before it
// returns; requests may overlap on several threads.
//
// An authorization status outside 0...4 stops the process (see PhotoManager/Authorization.h).
#include <functional>
#include <memory>

#include "Intents/ConfigurationIntent.h"
#include "MainWidget/SimpleEntry.h"
#include "widgets/Context.h"
#include "widgets/Timeline.h"

struct Provider {
  using Entry = SimpleEntry;
  using Intent = ConfigurationIntent;

  // Minutes from a timeline's entry to the date the host should ask again.
  static constexpr int kReloadMinutes = 35;

  // The placeholder entry, whatever the library holds: identifier "00", empty look, title and
  // body, body visible, access granted, the bundle image "placeholder", a new default intent.
  SimpleEntry placeholder(const widgets::Context& context) const;

  // Reads the authorization status once: authorized gives a full entry without relevance,
  // any other status the placeholder entry.
  void getSnapshot(std::shared_ptr<ConfigurationIntent> configuration, const widgets::Context& context,
                   std::function<void(SimpleEntry)> completion) const;

  // One full entry with the theme's relevance, reloaded kReloadMinutes after it.
  void getTimeline(std::shared_ptr<ConfigurationIntent> configuration, const widgets::Context& context,
                   std::function<void(widgets::Timeline<SimpleEntry>)> completion) const;
};
