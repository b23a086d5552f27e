#pragma once
// A small static widget: a timeline provider without an intent that paces redraws (five
// entries a minute apart, reload at the end) and a view that draws the minute it shows.
#include <string>

#include "foundation/Date.h"
#include "widgets/Configuration.h"

struct CounterEntry {
  foundation::Date date;
  int index = 0;
};

struct CounterProvider {
  using Entry = CounterEntry;
  CounterEntry placeholder(const widgets::Context& context) const;
  void getSnapshot(const widgets::Context& context, std::function<void(CounterEntry)> completion) const;
  void getTimeline(const widgets::Context& context,
                   std::function<void(widgets::Timeline<CounterEntry>)> completion) const;
};

struct CounterWidget {
  std::string kind = "Counter";
  widgets::WidgetConfiguration body() const;
};
