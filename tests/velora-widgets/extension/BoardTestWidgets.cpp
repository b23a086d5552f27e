// The board's test extension: the host tests' Slots widget (links in every slot), a widget
// whose timeline never returns, one whose timeline takes two seconds, and the host tests'
// Counter (five entries a minute apart, reloaded at the end).
#include <chrono>
#include <thread>

#include "CounterWidget.h"
#include "SlotsWidget.h"
#include "foundation/Clock.h"
#include "views/Elements.h"
#include "widgets/WidgetBundle.h"

namespace {

struct PlainEntry {
  foundation::Date date;
};

template <int Seconds>
struct SleepingProvider {
  using Entry = PlainEntry;
  PlainEntry placeholder(const widgets::Context&) const { return {}; }
  void getSnapshot(const widgets::Context&, std::function<void(PlainEntry)> completion) const { completion({}); }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<PlainEntry>)> completion) const {
    if (Seconds < 0)
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::seconds(Seconds));
    completion(
        widgets::Timeline<PlainEntry>({PlainEntry{foundation::Clock::now()}}, widgets::TimelineReloadPolicy::atEnd()));
  }
};

auto plainView = [](const PlainEntry&) {
  return views::AnyView(views::ColorFill(views::Color(0.9, 0.3, 0.1)).widgetURL(std::string("test://plain")));
};

struct BoardTestBundle {
  std::vector<widgets::WidgetConfiguration> body() const {
    return {SlotsWidget().body(),
            widgets::StaticConfiguration("Hangs", SleepingProvider<-1>(), plainView)
                .configurationDisplayName("Hangs")
                .supportedFamilies({widgets::WidgetFamily::systemSmall}),
            widgets::StaticConfiguration("Slow", SleepingProvider<2>(), plainView)
                .configurationDisplayName("Slow")
                .supportedFamilies({widgets::WidgetFamily::systemSmall}),
            CounterWidget().body()};
  }
};

}  // namespace

VELORA_WIDGET_EXTENSION_MAIN(BoardTestBundle)
