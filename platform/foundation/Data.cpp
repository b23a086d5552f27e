/*
 * Makes shared Data objects over a buffer handed in by the caller and, when asked to own it, frees
 * it on destruction.
 */
#include "foundation/Data.h"

#include <cstdlib>

namespace foundation {

std::shared_ptr<Data> Data::withBytesNoCopy(void* bytes, std::size_t length, bool freeWhenDone) {
  return std::make_shared<Data>(bytes, length, freeWhenDone);
}

Data::~Data() {
  if (freeWhenDone_) std::free(bytes_);
}

std::string Data::description() const { return "<NSData " + std::to_string(length_) + " bytes>"; }

}  // namespace foundation
