#pragma once
// Fetch options: sort descriptors, a predicate and a fetch limit. Default-constructed options
// have no settings (the same as passing none). Values; copy freely.
//
// What the library understands: the sort key "creationDate" (either direction) and the
// predicate format "mediaType == %d" with one integer argument. A fetch whose options hold
// any other predicate returns nothing and says so on the diagnostic channel; another sort key
// is ignored with a diagnostic. Predicate arguments are bound as values, never spliced into
// a query.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace photos {

struct VELORA_EXPORT NSSortDescriptor {
  std::string key;
  bool ascending = true;

  static NSSortDescriptor sortDescriptorWithKey(std::string key, bool ascending) { return {std::move(key), ascending}; }
};

class VELORA_EXPORT NSPredicate {
 public:
  static NSPredicate predicateWithFormat(std::string format, std::vector<long long> arguments = {}) {
    NSPredicate predicate;
    predicate.format_ = std::move(format);
    predicate.arguments_ = std::move(arguments);
    return predicate;
  }
  const std::string& predicateFormat() const { return format_; }
  const std::vector<long long>& arguments() const { return arguments_; }
  bool isEmpty() const { return format_.empty(); }

 private:
  std::string format_;
  std::vector<long long> arguments_;
};

class VELORA_EXPORT PHFetchOptions {
 public:
  void setSortDescriptors(std::vector<NSSortDescriptor> descriptors) { sortDescriptors_ = std::move(descriptors); }
  void setPredicate(NSPredicate predicate) { predicate_ = std::move(predicate); }
  // 0 means no limit.
  void setFetchLimit(std::size_t limit) { fetchLimit_ = limit; }

  const std::vector<NSSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
  const NSPredicate& predicate() const { return predicate_; }
  std::size_t fetchLimit() const { return fetchLimit_; }

 private:
  std::vector<NSSortDescriptor> sortDescriptors_;
  NSPredicate predicate_;
  std::size_t fetchLimit_ = 0;
};

}  // namespace photos
