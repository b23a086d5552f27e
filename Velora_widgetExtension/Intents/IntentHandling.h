#pragma once
// The handling protocols of the two intents. Every operation is optional: an adopter
// overrides the ones it implements, and reports them through respondsTo (the host asks only
// those). Nothing in the extension adopts them; they exist for the host's intent handling.
#include <functional>
#include <memory>
#include <string>

#include "Intents/ConfigurationIntent.h"
#include "Intents/ConfigurationIntentResponse.h"
#include "Intents/FiltersConfigurationIntent.h"
#include "Intents/FiltersConfigurationIntentResponse.h"

class ConfigurationIntentHandling {
 public:
  using Completion = std::function<void(std::shared_ptr<ConfigurationIntentResponse>)>;
  virtual ~ConfigurationIntentHandling() = default;
  // Whether the adopter implements the operation with this selector.
  virtual bool respondsTo(const std::string& selector) const = 0;
  virtual void confirmConfiguration(std::shared_ptr<ConfigurationIntent>, Completion) {}
  virtual void handleConfiguration(std::shared_ptr<ConfigurationIntent>, Completion) {}
};

class FiltersConfigurationIntentHandling {
 public:
  using Completion = std::function<void(std::shared_ptr<FiltersConfigurationIntentResponse>)>;
  virtual ~FiltersConfigurationIntentHandling() = default;
  virtual bool respondsTo(const std::string& selector) const = 0;
  virtual void confirmFiltersConfiguration(std::shared_ptr<FiltersConfigurationIntent>, Completion) {}
  virtual void handleFiltersConfiguration(std::shared_ptr<FiltersConfigurationIntent>, Completion) {}
};
