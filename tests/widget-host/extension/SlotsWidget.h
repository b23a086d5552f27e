#pragma once
// A small configurable widget, written the way an extension declares one: an entry type, an
// intent timeline provider, a view and the configuration that ties them together. The user's
// setting is the number of slots ("slots" in the intent); each slot is a link.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "intents/Intent.h"
#include "views/Elements.h"
#include "widgets/Configuration.h"

class SlotsIntent : public intents::INIntent {
 public:
  static std::shared_ptr<SlotsIntent> init() { return std::make_shared<SlotsIntent>(); }
  static std::shared_ptr<SlotsIntent> initWithCoder(const intents::NSCoder& coder);
  std::string className() const override { return "SlotsIntent"; }
  std::vector<intents::INIntentParameter> parameterDeclarations() const override;
  // The configured number of slots; 3 when the user chose none.
  int slots() const;
};

struct SlotsEntry {
  foundation::Date date;
  std::optional<widgets::TimelineEntryRelevance> relevance;
  int slots = 3;
  std::string title;
};

struct SlotsProvider {
  using Entry = SlotsEntry;
  using Intent = SlotsIntent;
  SlotsEntry placeholder(const widgets::Context& context) const;
  void getSnapshot(std::shared_ptr<SlotsIntent> configuration, const widgets::Context& context,
                   std::function<void(SlotsEntry)> completion) const;
  // Three entries a minute apart, each more relevant than the one before; reload after 35 minutes.
  void getTimeline(std::shared_ptr<SlotsIntent> configuration, const widgets::Context& context,
                   std::function<void(widgets::Timeline<SlotsEntry>)> completion) const;
};

struct SlotsWidget {
  std::string kind = "Slots";
  widgets::WidgetConfiguration body() const;
};
