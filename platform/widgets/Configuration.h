#pragma once
// Widget configurations: what a widget declares to the host.
//
//   widgets::IntentConfiguration<ConfigurationIntent>("Velora_widget", Provider(),
//       [](const SimpleEntry& entry) { return views::AnyView(EntryView{entry}); })
//       .configurationDisplayName(foundation::NSLocalizedString("Smart Filter"))
//       .description(foundation::NSLocalizedString("Auto improves"))
//       .supportedFamilies({widgets::WidgetFamily::systemSmall, widgets::WidgetFamily::systemMedium})
//       .contentMarginsDisabled();
//
// The content builder takes the entry, or the entry and the views::Environment the host
// draws in (family, appearance), and returns a views::AnyView. StaticConfiguration is the same
// with a TimelineProvider and no intent. Each modifier returns a changed copy; the
// configuration is an immutable value that is cheap to copy (the provider is shared).
// Without supportedFamilies the widget offers the four system families.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "widgets/Family.h"
#include "widgets/Provider.h"
#include "widgets/WidgetDefinition.h"

namespace widgets {

class VELORA_EXPORT WidgetConfiguration {
 public:
  WidgetConfiguration(std::string kind, std::shared_ptr<const WidgetDefinition> definition)
      : kind_(std::move(kind)), definition_(std::move(definition)) {}

  WidgetConfiguration configurationDisplayName(std::string text) const;
  WidgetConfiguration description(std::string text) const;
  WidgetConfiguration supportedFamilies(std::vector<WidgetFamily> families) const;
  WidgetConfiguration contentMarginsDisabled() const;

  const std::string& kind() const { return kind_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& descriptionText() const { return description_; }
  const std::vector<WidgetFamily>& families() const { return families_; }
  bool supports(WidgetFamily family) const;
  bool marginsDisabled() const { return marginsDisabled_; }
  const WidgetDefinition& definition() const { return *definition_; }

 private:
  std::string kind_;
  std::shared_ptr<const WidgetDefinition> definition_;
  std::string displayName_;
  std::string description_;
  std::vector<WidgetFamily> families_ = {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                         WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge};
  bool marginsDisabled_ = false;
};

namespace detail {

// Runs `body` (which calls the provider) against a ledger and gives the checked outcome.
// The completion may keep the ledger alive past the request (a late call is then reported).
VELORA_EXPORT RequestOutcome runGuarded(RequestKind kind,
                                        const std::function<void(const std::shared_ptr<CompletionLedger>&)>& body);

// Says on the diagnostic channel that a content builder threw.
VELORA_EXPORT void reportContentFault(std::exception_ptr error);

template <class Entry, class Content>
views::AnyView buildContent(const Content& content, const Entry& entry, const views::Environment& environment) {
  if constexpr (std::is_invocable_v<const Content&, const Entry&, const views::Environment&>)
    return views::AnyView(content(entry, environment));
  else
    return views::AnyView(content(entry));
}

template <class Entry, class Content>
HostEntry hostEntry(const std::shared_ptr<const Content>& content, Entry entry) {
  HostEntry hosted{entry.date, relevanceOf(entry), {}};
  hosted.view = [content, kept = std::move(entry)](const views::Environment& environment) {
    try {
      return buildContent(*content, kept, environment);
    } catch (...) {
      reportContentFault(std::current_exception());
      return views::AnyView();  // nothing drawn rather than a host brought down
    }
  };
  return hosted;
}

template <class Entry, class Content>
std::vector<HostEntry> hostEntries(const std::shared_ptr<const Content>& content, std::vector<Entry> entries) {
  std::vector<HostEntry> hosted;
  hosted.reserve(entries.size());
  for (auto& entry : entries) hosted.push_back(hostEntry(content, std::move(entry)));
  return hosted;
}

// The host side of one provider type. `Call` adapts the two contracts: it passes the intent
// to an IntentTimelineProvider and nothing to a TimelineProvider.
template <class Provider, class Content, class Intent>
class ProvidedWidget final : public WidgetDefinition {
 public:
  using Entry = typename Provider::Entry;

  ProvidedWidget(Provider provider, Content content)
      : provider_(std::move(provider)), content_(std::make_shared<const Content>(std::move(content))) {}

  std::optional<std::string> intentClassName() const override {
    if constexpr (std::is_void_v<Intent>)
      return std::nullopt;
    else
      return Intent::init()->className();
  }

  std::shared_ptr<intents::INIntent> makeIntent() const override {
    if constexpr (std::is_void_v<Intent>)
      return nullptr;
    else
      return Intent::init();
  }

  RequestOutcome placeholder(const Context& context) const override {
    return runGuarded(RequestKind::placeholder, [&](const std::shared_ptr<CompletionLedger>& ledger) {
      ledger->complete({hostEntry(content_, provider_.placeholder(context))}, std::nullopt);
    });
  }

  RequestOutcome snapshot(std::shared_ptr<intents::INIntent> intent, const Context& context) const override {
    return runGuarded(RequestKind::snapshot, [&](const std::shared_ptr<CompletionLedger>& ledger) {
      auto ledgerHandle = ledger;
      auto content = content_;
      std::function<void(Entry)> completion = [ledgerHandle, content](Entry entry) {
        ledgerHandle->complete({hostEntry(content, std::move(entry))}, std::nullopt);
      };
      if constexpr (std::is_void_v<Intent>) {
        provider_.getSnapshot(context, completion);
      } else {
        auto typed = typedIntent(std::move(intent), *ledger);
        if (typed) provider_.getSnapshot(typed, context, completion);
      }
    });
  }

  RequestOutcome timeline(std::shared_ptr<intents::INIntent> intent, const Context& context) const override {
    return runGuarded(RequestKind::timeline, [&](const std::shared_ptr<CompletionLedger>& ledger) {
      auto ledgerHandle = ledger;
      auto content = content_;
      std::function<void(Timeline<Entry>)> completion = [ledgerHandle, content](Timeline<Entry> timeline) {
        ledgerHandle->complete(hostEntries(content, std::move(timeline.entries)), timeline.policy);
      };
      if constexpr (std::is_void_v<Intent>) {
        provider_.getTimeline(context, completion);
      } else {
        auto typed = typedIntent(std::move(intent), *ledger);
        if (typed) provider_.getTimeline(typed, context, completion);
      }
    });
  }

 private:
  template <class I = Intent>
  std::shared_ptr<I> typedIntent(std::shared_ptr<intents::INIntent> intent, CompletionLedger& ledger) const {
    if (!intent) return I::init();
    auto typed = std::dynamic_pointer_cast<I>(intent);
    if (!typed)
      ledger.fault("the host passed a " + intent->className() + " to a widget declared with " + I::init()->className());
    return typed;
  }

  Provider provider_;
  std::shared_ptr<const Content> content_;
};

}  // namespace detail

// A configurable widget: `Intent` is the intent class the user's settings arrive in.
template <class Intent, IntentTimelineProvider Provider, class Content>
requires std::is_same_v<Intent, typename Provider::Intent> WidgetConfiguration IntentConfiguration(std::string kind,
                                                                                                   Provider provider,
                                                                                                   Content content) {
  return WidgetConfiguration(std::move(kind), std::make_shared<const detail::ProvidedWidget<Provider, Content, Intent>>(
                                                  std::move(provider), std::move(content)));
}

// A widget without settings.
template <TimelineProvider Provider, class Content>
WidgetConfiguration StaticConfiguration(std::string kind, Provider provider, Content content) {
  return WidgetConfiguration(std::move(kind), std::make_shared<const detail::ProvidedWidget<Provider, Content, void>>(
                                                  std::move(provider), std::move(content)));
}

}  // namespace widgets
