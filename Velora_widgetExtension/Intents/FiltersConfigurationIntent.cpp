/*
 * Keeps one integer parameter in the base intent's storage; the declaration, getter and setter
 * share one key, so typed access and access by name reach the same value.
 */
#include "Intents/FiltersConfigurationIntent.h"

namespace {
const char* const kParameterKey = "parameter";
}

std::shared_ptr<FiltersConfigurationIntent> FiltersConfigurationIntent::initWithCoder(const intents::NSCoder& coder) {
  auto intent = std::make_shared<FiltersConfigurationIntent>();
  if (!intent->decodeWithCoder(coder)) return nullptr;
  return intent;
}

std::vector<intents::INIntentParameter> FiltersConfigurationIntent::parameterDeclarations() const {
  // The layouts hold up to four slots (a two-by-two grid); fewer than one shows nothing.
  return {{kParameterKey, foundation::Value::Kind::integer, "Number of Filters", 1, 4}};
}

std::optional<foundation::NSNumber> FiltersConfigurationIntent::parameter() const {
  return foundation::NSNumber::fromValue(valueForParameter(kParameterKey));
}

void FiltersConfigurationIntent::setParameter(std::optional<foundation::NSNumber> value) {
  // No number is stored as a null Value, which the getter then reports as nothing.
  setValueForParameter(kParameterKey, value ? value->value() : foundation::Value());
}
