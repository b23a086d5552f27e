#pragma once
// The two provider contracts. A provider is a plain value type; the host copies it into the
// widget's configuration and calls it on threads of its choosing, possibly several at once.
//
// IntentTimelineProvider (a configurable widget):
//   using Entry = ...;   // a TimelineEntry
//   using Intent = ...;  // an intents::INIntent subclass with a static init()
//   Entry placeholder(const widgets::Context& context) const;
//   void getSnapshot(std::shared_ptr<Intent> configuration, const widgets::Context& context,
//                    std::function<void(Entry)> completion) const;
//   void getTimeline(std::shared_ptr<Intent> configuration, const widgets::Context& context,
//                    std::function<void(widgets::Timeline<Entry>)> completion) const;
//
// TimelineProvider (a static widget): the same without the intent:
//   Entry placeholder(const widgets::Context&) const;
//   void getSnapshot(const widgets::Context&, std::function<void(Entry)>) const;
//   void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)>) const;
//
// What the host relies on: each getSnapshot/getTimeline calls its completion exactly once,
// on the calling thread or any other, before it returns. A provider that calls it never, more
// than once, late, or that throws, is reported by the host as faulty (see RequestOutcome).
#include <functional>
#include <memory>
#include <type_traits>

#include "intents/Intent.h"
#include "widgets/Context.h"
#include "widgets/Timeline.h"

namespace widgets {

template <class P>
concept IntentTimelineProvider = TimelineEntry<typename P::Entry> &&
    std::is_base_of_v<intents::INIntent, typename P::Intent> &&
    requires(const P provider, const Context& context, std::shared_ptr<typename P::Intent> intent,
             std::function<void(typename P::Entry)> entryCompletion,
             std::function<void(Timeline<typename P::Entry>)> timelineCompletion) {
  { provider.placeholder(context) } -> std::convertible_to<typename P::Entry>;
  provider.getSnapshot(intent, context, entryCompletion);
  provider.getTimeline(intent, context, timelineCompletion);
  { P::Intent::init() } -> std::convertible_to<std::shared_ptr<typename P::Intent>>;
};

template <class P>
concept TimelineProvider = TimelineEntry<typename P::Entry> &&
    requires(const P provider, const Context& context, std::function<void(typename P::Entry)> entryCompletion,
             std::function<void(Timeline<typename P::Entry>)> timelineCompletion) {
  { provider.placeholder(context) } -> std::convertible_to<typename P::Entry>;
  provider.getSnapshot(context, entryCompletion);
  provider.getTimeline(context, timelineCompletion);
};

}  // namespace widgets
