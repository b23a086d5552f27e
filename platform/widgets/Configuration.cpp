/*
 * Carries a host request to a widget's provider and keeps the result inside fixed bounds. A
 * request is dispatched by kind to the definition's own method; for provided widgets that method
 * goes through runGuarded, which lends the provider call a ledger and turns exceptions into
 * recorded faults. The modifiers work on copies, so a configuration already handed out doesn't
 * change under its holder. Errors thrown later, while an entry's view is built, end in
 * reportContentFault instead.
 */
#include "widgets/Configuration.h"

#include <algorithm>
#include <chrono>

#include "foundation/Log.h"

namespace widgets {

// The intent is dropped for a placeholder, which is made from the context alone.
RequestOutcome WidgetDefinition::request(RequestKind kind, std::shared_ptr<intents::INIntent> intent,
                                         const Context& context) const {
  switch (kind) {
    case RequestKind::placeholder:
      return placeholder(context);
    case RequestKind::snapshot:
      return snapshot(std::move(intent), context);
    case RequestKind::timeline:
      return timeline(std::move(intent), context);
  }
  return timeline(std::move(intent), context);
}

WidgetConfiguration WidgetConfiguration::configurationDisplayName(std::string text) const {
  WidgetConfiguration copy = *this;
  copy.displayName_ = std::move(text);
  return copy;
}

WidgetConfiguration WidgetConfiguration::description(std::string text) const {
  WidgetConfiguration copy = *this;
  copy.description_ = std::move(text);
  return copy;
}

WidgetConfiguration WidgetConfiguration::supportedFamilies(std::vector<WidgetFamily> families) const {
  WidgetConfiguration copy = *this;
  copy.families_ = std::move(families);
  return copy;
}

WidgetConfiguration WidgetConfiguration::contentMarginsDisabled() const {
  WidgetConfiguration copy = *this;
  copy.marginsDisabled_ = true;
  return copy;
}

bool WidgetConfiguration::supports(WidgetFamily family) const {
  return std::find(families_.begin(), families_.end(), family) != families_.end();
}

namespace detail {

// Rethrowing is the only way to get at the message inside an exception_ptr. Something not derived
// from std::exception leaves just the general text.
void reportContentFault(std::exception_ptr error) {
  std::string what = "the widget's content builder threw";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    what += std::string(": ") + exception.what();
  } catch (...) {
  }
  foundation::Log::diagnostic("fault: " + what + "; the entry is drawn empty");
}

RequestOutcome runGuarded(RequestKind kind, const std::function<void(const std::shared_ptr<CompletionLedger>&)>& body) {
  // The ledger outlives the request: a completion the provider kept may still arrive later.
  auto ledger = std::make_shared<CompletionLedger>(kind);
  auto started = std::chrono::steady_clock::now();
  try {
    body(ledger);
  } catch (const std::exception& error) {
    ledger->fault(std::string("the provider threw from its ") + std::string(requestName(kind)) +
                  " request: " + error.what());
  } catch (...) {
    ledger->fault(std::string("the provider threw from its ") + std::string(requestName(kind)) + " request");
  }
  // Reached after a throw as well, so finish still closes the ledger. A provider that throws
  // before completing therefore yields two faults: the exception and the missing completion.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return ledger->finish(seconds);
}

}  // namespace detail
}  // namespace widgets
