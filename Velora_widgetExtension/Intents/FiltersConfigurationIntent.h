#pragma once
// FiltersConfigurationIntent: the predictive widget's configuration. `parameter` is the
// number of filter slots the user chose; it lives in the base intent's parameter storage
// under the key "parameter", so archiving and the host's --param reach it like any other
// parameter. Thread-safe like its base.
#include <memory>
#include <optional>

#include "foundation/Number.h"
#include "intents/Intent.h"

class FiltersConfigurationIntent : public intents::INIntent {
 public:
  static std::shared_ptr<FiltersConfigurationIntent> init() { return std::make_shared<FiltersConfigurationIntent>(); }
  static std::shared_ptr<FiltersConfigurationIntent> initWithCoder(const intents::NSCoder& coder);

  std::string className() const override { return "FiltersConfigurationIntent"; }
  std::vector<intents::INIntentParameter> parameterDeclarations() const override;

  // The stored number, or nothing (also when the storage holds something that is not a number).
  std::optional<foundation::NSNumber> parameter() const;
  // Stores the number; nothing removes it.
  void setParameter(std::optional<foundation::NSNumber> value);
};
