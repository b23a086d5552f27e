#pragma once
// ConfigurationIntentResponse: the response of the main widget's intent (code and user
// activity; see CodedResponse).
#include "Intents/CodedResponse.h"

class ConfigurationIntentResponse : public CodedResponse<ConfigurationIntentResponse, ConfigurationIntentResponseCode> {
 public:
  std::string className() const override { return "ConfigurationIntentResponse"; }
};
