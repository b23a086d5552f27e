#pragma once
// ConfigurationIntent: the main photo widget's configuration. It has no parameters of its
// own; the provider stores it unread in each entry.
#include <memory>

#include "intents/Intent.h"

class ConfigurationIntent : public intents::INIntent {
 public:
  static std::shared_ptr<ConfigurationIntent> init() { return std::make_shared<ConfigurationIntent>(); }
  // The base decoding; null when it gives none.
  static std::shared_ptr<ConfigurationIntent> initWithCoder(const intents::NSCoder& coder);

  std::string className() const override { return "ConfigurationIntent"; }
};
