#pragma once
// FiltersConfigurationIntentResponse: the response of the predictive widget's intent (code and
// user activity; see CodedResponse).
#include "Intents/CodedResponse.h"

class FiltersConfigurationIntentResponse
    : public CodedResponse<FiltersConfigurationIntentResponse, FiltersConfigurationIntentResponseCode> {
 public:
  std::string className() const override { return "FiltersConfigurationIntentResponse"; }
};
