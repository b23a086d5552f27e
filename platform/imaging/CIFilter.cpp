/*
 * Makes filters by name and keeps their settings in a map that is read and written under one
 * mutex.
 */
#include "imaging/CIFilter.h"

#include "foundation/ThreadAnnotations.h"
#include "imaging/CIColorCube.h"

namespace imaging {

std::shared_ptr<CIFilter> CIFilter::filterWithName(std::string_view name) {
  if (name == "CIColorCube") return std::make_shared<CIColorCube>();
  return nullptr;
}

void CIFilter::setValue(foundation::Value value, const std::string& key) {
  foundation::MutexLock lock(mutex_);
  // Erasing makes a removed key read back as null, just like one never set.
  if (value.isNull()) {
    values_.erase(key);
  } else {
    values_[key] = std::move(value);
  }
}

foundation::Value CIFilter::valueForKey(const std::string& key) const {
  foundation::MutexLock lock(mutex_);
  const auto found = values_.find(key);
  return found == values_.end() ? foundation::Value() : found->second;
}

}  // namespace imaging
