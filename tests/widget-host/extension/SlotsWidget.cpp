/*
 * Implements a widget whose one setting, the number of slots, travels from the intent through the
 * provider into each entry, and from there into a row of links. The provider answers every request
 * before returning, by calling the completion once. The body joins intent, provider and view, and
 * picks its families by the system version in force when it is called.
 */
#include "SlotsWidget.h"

#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "widgets/SystemVersion.h"

// Returns null when decoding fails, so a half-filled intent never gets out; callers have to check.
std::shared_ptr<SlotsIntent> SlotsIntent::initWithCoder(const intents::NSCoder& coder) {
  auto intent = init();
  return intent->decodeWithCoder(coder) ? intent : nullptr;
}

std::vector<intents::INIntentParameter> SlotsIntent::parameterDeclarations() const {
  return {{"slots", foundation::Value::Kind::integer, "Slots", 1, 5}};
}

// A value that does not convert to a number falls back to 3. The key must match the name declared
// above.
int SlotsIntent::slots() const {
  auto number = foundation::NSNumber::fromValue(valueForParameter("slots"));
  return number ? static_cast<int>(number->integerValue()) : 3;
}

// No configuration is passed here, so the count is a fixed 2.
SlotsEntry SlotsProvider::placeholder(const widgets::Context&) const {
  return SlotsEntry{foundation::Clock::now(), std::nullopt, 2, "Placeholder"};
}

// The configuration is dereferenced unchecked and must not be null.
void SlotsProvider::getSnapshot(std::shared_ptr<SlotsIntent> configuration, const widgets::Context&,
                                std::function<void(SlotsEntry)> completion) const {
  completion(SlotsEntry{foundation::Clock::now(), std::nullopt, configuration->slots(), "Snapshot"});
}

void SlotsProvider::getTimeline(std::shared_ptr<SlotsIntent> configuration, const widgets::Context&,
                                std::function<void(widgets::Timeline<SlotsEntry>)> completion) const {
  // Read once, so that the entry dates and the reload time share one base.
  foundation::Date now = foundation::Clock::now();
  std::vector<SlotsEntry> entries;
  for (int i = 0; i < 3; ++i)
    entries.push_back(SlotsEntry{now.addingSeconds(60.0 * i), widgets::TimelineEntryRelevance{10.0f * (i + 1), 60},
                                 configuration->slots(), "Entry " + std::to_string(i)});
  widgets::Timeline<SlotsEntry> timeline(std::move(entries),
                                         widgets::TimelineReloadPolicy::after(now.addingSeconds(35 * 60)));
  // Must come before the completion, which moves the timeline away.
  foundation::logLine("TimeLine", widgets::describe(timeline));
  completion(std::move(timeline));
}

namespace {

// One row of coloured slots under a title; slot i links to test://slot/i, the widget as a
// whole to test://slots.
views::AnyView slotsView(const SlotsEntry& entry, const views::Environment& environment) {
  using namespace views;
  bool wide = environment.family != WidgetFamily::systemSmall;
  std::vector<AnyView> slots;
  for (int i = 0; i < entry.slots; ++i) {
    // Colours repeat every three slots: slot 3 looks like slot 0. The offsets 0, 1/3 and 2/3 keep
    // red and blue between 0 and 1.
    double hue = (i % 3) / 3.0;
    slots.push_back(Link("test://slot/" + std::to_string(i),
                         ColorFill(Color(0.2 + hue, 0.5, 0.9 - hue)).frame(std::nullopt, wide ? 60.0 : 40.0)));
  }
  return VStack(HorizontalAlignment::leading, 6,
                {Text(entry.title).font(Font::system(14, FontWeight::bold)).foregroundColor(Color::labelColor()),
                 HStack(VerticalAlignment::center, 4, std::move(slots))})
      .widgetURL(std::string("test://slots"));
}

}  // namespace

widgets::WidgetConfiguration SlotsWidget::body() const {
  std::vector<widgets::WidgetFamily> families = {widgets::WidgetFamily::systemSmall,
                                                 widgets::WidgetFamily::systemMedium};
  if (widgets::systemVersionAtLeast(17)) families.push_back(widgets::WidgetFamily::systemLarge);
  auto configuration = widgets::IntentConfiguration<SlotsIntent>(kind, SlotsProvider(), slotsView)
                           .configurationDisplayName(foundation::NSLocalizedString("Slots"))
                           .description(foundation::NSLocalizedString("Coloured slots, each a link"))
                           .supportedFamilies(families);
  return configuration;
}
