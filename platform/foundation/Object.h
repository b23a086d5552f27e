#pragma once
// Object: the root of the platform's reference-counted objects (NSObject). Objects are held
// by std::shared_ptr; the object runtime passes them as values.
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace foundation {

class VELORA_EXPORT Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object();
  // The name under which the object's class is published to the runtime.
  virtual std::string className() const { return "NSObject"; }
  // A short readable form for log lines and reports.
  virtual std::string description() const { return "<" + className() + ">"; }
};

}  // namespace foundation
