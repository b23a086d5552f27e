#pragma once
// CIFilter: a Core Image filter made by name and configured through key-value pairs; its
// output image is a recipe that keeps the input's extent and that a rendering context
// evaluates. A filter is configured by one thread; its output image may then be rendered from
// any thread.
//
// Filters here: "CIColorCube" with "inputCubeData" (an NSData of dimension^3 entries of four
// 32-bit floats, red fastest), "inputCubeDimension" (2 to 64) and kCIInputImageKey (a CIImage).
// Its output is none until all three are set and the data's length matches the dimension.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/Value.h"
#include "imaging/CIImage.h"

namespace imaging {

inline const std::string kCIInputImageKey = "inputImage";

class VELORA_EXPORT CIFilter : public foundation::Object {
 public:
  // The filter of that name, or null when there is none.
  static std::shared_ptr<CIFilter> filterWithName(std::string_view name);

  explicit CIFilter(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Sets (or, with a null value, removes) the value for a key.
  void setValue(foundation::Value value, const std::string& key);
  // The value set for a key; null when none.
  foundation::Value valueForKey(const std::string& key) const;

  // The filtered image, or null when the inputs are missing or invalid.
  virtual CIImageRef outputImage() const = 0;

  std::string className() const override { return "CIFilter"; }
  std::string description() const override { return "<CIFilter " + name_ + ">"; }

 private:
  std::string name_;
  mutable foundation::Mutex mutex_;
  std::map<std::string, foundation::Value> values_ GUARDED_BY(mutex_);
};

}  // namespace imaging
