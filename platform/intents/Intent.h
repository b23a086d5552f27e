#pragma once
// INIntent: the base of configuration intents. An intent carries the user's settings for one
// widget as named parameters in its parameter storage (key -> Value); subclasses expose typed
// accessors over that storage and declare which parameters the edit sheet (or the host's
// --param) may set. Intents are shared by pointer between the host and the entries built for
// them; the storage is guarded by a mutex, so reads and writes may come from any thread.
//
// Archiving: encodeWithCoder() writes the intent's class name and its parameters into a keyed
// archive; decodeWithCoder() reads them back into a fresh intent and fails (false) when the
// archive holds no intent of this class. Subclasses build their initWithCoder on it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/Value.h"
#include "intents/Coder.h"

namespace intents {

// One parameter an intent class lets a person set.
struct INIntentParameter {
  std::string name;
  // The kind the value must have; integer and number both accept any number.
  foundation::Value::Kind kind = foundation::Value::Kind::number;
  // What an edit sheet shows for it (empty: the name), and the range it offers for a number
  // (none: the sheet's own).
  std::string title;
  std::optional<double> minimum, maximum;
};

class VELORA_EXPORT INIntent : public foundation::Object {
 public:
  INIntent() = default;
  static std::shared_ptr<INIntent> init() { return std::make_shared<INIntent>(); }
  // The base decoding: an intent with the archived parameters, or null when the archive holds
  // no INIntent.
  static std::shared_ptr<INIntent> initWithCoder(const NSCoder& coder);

  std::string className() const override { return "INIntent"; }
  std::string description() const override;

  // The parameters of this intent class (none for the base).
  virtual std::vector<INIntentParameter> parameterDeclarations() const { return {}; }

  // Parameter storage. A missing key reads as null; storing null removes the key.
  foundation::Value valueForParameter(const std::string& key) const;
  void setValueForParameter(const std::string& key, const foundation::Value& value);
  foundation::Value::Dictionary parameters() const;

  // Writes "class" and "parameters" into `coder`; parameters that cannot be archived are
  // left out with a diagnostic line.
  virtual void encodeWithCoder(NSCoder& coder) const;
  // Shorthand: the archive text of this intent.
  std::string archivedData() const;

 protected:
  // Reads what encodeWithCoder wrote into this (fresh) intent. False when the archive names
  // another class or has no parameter dictionary.
  bool decodeWithCoder(const NSCoder& coder);

 private:
  mutable foundation::Mutex mutex_;
  std::map<std::string, foundation::Value> parameters_ GUARDED_BY(mutex_);
};

}  // namespace intents
