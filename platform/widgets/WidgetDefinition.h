#pragma once
// WidgetDefinition: the host's view of one declared widget, whatever its provider and entry
// types. Made by IntentConfiguration / StaticConfiguration; immutable and shared between host
// threads, so every request may run concurrently with others.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "intents/Intent.h"
#include "widgets/Context.h"
#include "widgets/Request.h"

namespace widgets {

class VELORA_EXPORT WidgetDefinition {
 public:
  virtual ~WidgetDefinition() = default;

  // The intent class a configurable widget is declared with ("ConfigurationIntent"); nothing
  // for a static configuration.
  virtual std::optional<std::string> intentClassName() const = 0;
  // A fresh default intent of that class (its init); null for a static configuration.
  virtual std::shared_ptr<intents::INIntent> makeIntent() const = 0;

  // Each request runs the provider synchronously on the calling thread and checks how it
  // answered. `intent` must be of the declared class (or null, which passes a default one);
  // static configurations ignore it. No exception leaves these calls.
  virtual RequestOutcome placeholder(const Context& context) const = 0;
  virtual RequestOutcome snapshot(std::shared_ptr<intents::INIntent> intent, const Context& context) const = 0;
  virtual RequestOutcome timeline(std::shared_ptr<intents::INIntent> intent, const Context& context) const = 0;

  RequestOutcome request(RequestKind kind, std::shared_ptr<intents::INIntent> intent, const Context& context) const;
};

}  // namespace widgets
