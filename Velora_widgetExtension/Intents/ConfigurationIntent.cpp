/*
 * Builds an intent from an archive, giving null when the base decoding fails.
 */
#include "Intents/ConfigurationIntent.h"

std::shared_ptr<ConfigurationIntent> ConfigurationIntent::initWithCoder(const intents::NSCoder& coder) {
  auto intent = std::make_shared<ConfigurationIntent>();
  if (!intent->decodeWithCoder(coder)) return nullptr;
  return intent;
}
