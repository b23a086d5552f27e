#pragma once
// PHFetchResult: the ordered result of a library fetch. A value that shares its immutable list
// of objects between copies; safe to read from any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace photos {

template <class T>
class PHFetchResult {
 public:
  using Object = std::shared_ptr<T>;

  // The empty result.
  PHFetchResult() : objects_(std::make_shared<const std::vector<Object>>()) {}
  explicit PHFetchResult(std::vector<Object> objects)
      : objects_(std::make_shared<const std::vector<Object>>(std::move(objects))) {}

  std::size_t count() const { return objects_->size(); }
  // REQUIRES: index < count().
  const Object& objectAtIndexedSubscript(std::size_t index) const { return (*objects_)[index]; }
  const Object& operator[](std::size_t index) const { return (*objects_)[index]; }
  // The first object, or null when the result is empty.
  Object firstObject() const { return objects_->empty() ? nullptr : objects_->front(); }

  // Calls `block` once per object, in order, on the calling thread, before returning. The
  // block may set *stop to true to end the enumeration after the current object.
  void enumerateObjectsUsingBlock(
      const std::function<void(const Object& object, std::size_t index, bool* stop)>& block) const {
    bool stop = false;
    for (std::size_t i = 0; i < objects_->size() && !stop; ++i) block((*objects_)[i], i, &stop);
  }

  const std::vector<Object>& objects() const { return *objects_; }
  auto begin() const { return objects_->begin(); }
  auto end() const { return objects_->end(); }

  // "<PHFetchResult count=N> [first objects...]": at most ten objects are spelled out.
  std::string description() const {
    std::string text = "<PHFetchResult count=" + std::to_string(objects_->size()) + ">";
    text += " [";
    std::size_t shown = 0;
    for (const auto& object : *objects_) {
      if (shown == 10) {
        text += ", ... " + std::to_string(objects_->size() - shown) + " more";
        break;
      }
      text += (shown ? ", " : "") + (object ? object->description() : std::string("nil"));
      ++shown;
    }
    return text + "]";
  }

 private:
  std::shared_ptr<const std::vector<Object>> objects_;
};

}  // namespace photos
