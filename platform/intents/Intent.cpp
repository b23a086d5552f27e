/*
 * Keeps an intent's parameters behind a mutex and carries them through an NSCoder as two entries,
 * the class name and a dictionary. Encoding works from a copy of the parameters; decoding accepts
 * only an archive whose class name matches, then replaces what was held.
 */
#include "intents/Intent.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace intents {

std::shared_ptr<INIntent> INIntent::initWithCoder(const NSCoder& coder) {
  auto intent = std::make_shared<INIntent>();
  if (!intent->decodeWithCoder(coder)) return nullptr;
  return intent;
}

std::string INIntent::description() const {
  return "<" + className() + " parameters=" + foundation::jsonText(foundation::Value(parameters()).toJson()) + ">";
}

foundation::Value INIntent::valueForParameter(const std::string& key) const {
  foundation::MutexLock lock(mutex_);
  auto found = parameters_.find(key);
  return found == parameters_.end() ? foundation::Value() : found->second;
}

void INIntent::setValueForParameter(const std::string& key, const foundation::Value& value) {
  foundation::MutexLock lock(mutex_);
  // Null means absent: it removes the key, so a null from valueForParameter() means that nothing
  // is set.
  if (value.isNull())
    parameters_.erase(key);
  else
    parameters_[key] = value;
}

foundation::Value::Dictionary INIntent::parameters() const {
  foundation::MutexLock lock(mutex_);
  // Returns a copy, so callers can walk it without holding the lock.
  return foundation::Value::Dictionary(parameters_.begin(), parameters_.end());
}

void INIntent::encodeWithCoder(NSCoder& coder) const {
  foundation::Value::Dictionary archivable;
  for (const auto& [key, value] : parameters()) {
    // Each parameter is tried alone in a throwaway coder. Encoding the dictionary in one go would
    // lose all of them because of a single object.
    NSCoder probe;
    if (probe.encode(key, value))
      archivable.emplace(key, value);
    else
      foundation::Log::diagnostic(className() + ": parameter \"" + key + "\" holds an object and is not archived");
  }
  coder.encode("class", foundation::Value(className()));
  coder.encode("parameters", foundation::Value(std::move(archivable)));
}

std::string INIntent::archivedData() const {
  NSCoder coder;
  encodeWithCoder(coder);
  return coder.archivedData();
}

bool INIntent::decodeWithCoder(const NSCoder& coder) {
  auto name = coder.decode("class");
  if (!name || !name->asString() || *name->asString() != className()) return false;
  auto stored = coder.decode("parameters");
  if (!stored || !stored->asDictionary()) return false;
  // Both entries are checked before this point, so a failed decode leaves the present parameters
  // unchanged.
  foundation::MutexLock lock(mutex_);
  parameters_.clear();
  for (const auto& [key, value] : *stored->asDictionary())
    if (!value.isNull()) parameters_.emplace(key, value);
  return true;
}

}  // namespace intents
