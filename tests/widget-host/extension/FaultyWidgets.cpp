// An extension whose providers break the contract, for the host's fault reports: the snapshot
// never calls its completion, the timeline calls it twice, the placeholder throws; and a
// widget whose timeline takes two seconds.
#include <chrono>
#include <thread>

#include "views/Elements.h"
#include "widgets/WidgetBundle.h"

namespace {

struct PlainEntry {
  foundation::Date date;
};

struct FaultyProvider {
  using Entry = PlainEntry;
  // The host's error message is expected to repeat this text, so the command line test has to
  // change along with it.
  PlainEntry placeholder(const widgets::Context&) const { throw std::runtime_error("no placeholder today"); }
  void getSnapshot(const widgets::Context&, std::function<void(PlainEntry)>) const {}
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<PlainEntry>)> completion) const {
    // Two complete timelines, dated 0 and 1000 seconds, so the host can count the calls and name
    // the number 2 in its report.
    for (int i = 0; i < 2; ++i)
      completion(widgets::Timeline<PlainEntry>({PlainEntry{foundation::Date{1000.0 * i}}},
                                               widgets::TimelineReloadPolicy::atEnd()));
  }
};

// Placeholder and snapshot answer at once, so only the timeline request can run into a time limit.
struct SlowProvider {
  using Entry = PlainEntry;
  PlainEntry placeholder(const widgets::Context&) const { return {}; }
  void getSnapshot(const widgets::Context&, std::function<void(PlainEntry)> completion) const { completion({}); }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<PlainEntry>)> completion) const {
    // Blocks the calling thread. Two seconds is well above the 0.3 second limit the test passes,
    // so a slow machine does not change the outcome.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    completion(widgets::Timeline<PlainEntry>({PlainEntry{}}, widgets::TimelineReloadPolicy::atEnd()));
  }
};

auto plainView = [](const PlainEntry&) { return views::AnyView(views::Text("faulty")); };

struct FaultyBundle {
  std::vector<widgets::WidgetConfiguration> body() const {
    return {widgets::StaticConfiguration("Faulty", FaultyProvider(), plainView)
                .supportedFamilies({widgets::WidgetFamily::systemSmall}),
            widgets::StaticConfiguration("Slow", SlowProvider(), plainView)
                .supportedFamilies({widgets::WidgetFamily::systemSmall})};
  }
};

}  // namespace

// Stands at global scope, outside the unnamed namespace; FaultyBundle can still be named here
// because it is in the same source file.
VELORA_WIDGET_EXTENSION_MAIN(FaultyBundle)
