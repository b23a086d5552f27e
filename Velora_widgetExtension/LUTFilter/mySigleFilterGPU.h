#pragma once
// mySigleFilterGPU: a process-wide object with no state and no operations of its own.
#include <memory>
#include <string>

#include "foundation/Object.h"

class mySigleFilterGPU : public foundation::Object {
 public:
  // The one instance, made on first use (safe against concurrent first use).
  static const std::shared_ptr<mySigleFilterGPU>& shared();
  std::string className() const override { return "mySigleFilterGPU"; }
};
