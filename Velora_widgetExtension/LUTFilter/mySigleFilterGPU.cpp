/*
 * Creates the shared instance through a function-local static and returns it by reference.
 */
#include "LUTFilter/mySigleFilterGPU.h"

const std::shared_ptr<mySigleFilterGPU>& mySigleFilterGPU::shared() {
  static const std::shared_ptr<mySigleFilterGPU> instance = std::make_shared<mySigleFilterGPU>();
  return instance;
}
