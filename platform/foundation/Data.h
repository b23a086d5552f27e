#pragma once
// Data: an immutable run of bytes (NSData). Made over bytes it takes ownership of, without a
// copy; frees them with std::free exactly once, when the last holder lets go. Not copyable:
// share it through std::shared_ptr. Safe to read from any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Object.h"

namespace foundation {

class VELORA_EXPORT Data : public Object {
 public:
  // initWithBytesNoCopy:length:freeWhenDone: — `bytes` must come from std::malloc (or
  // std::aligned_alloc) when freeWhenDone is true; otherwise the caller keeps them alive for
  // as long as the data lives.
  static std::shared_ptr<Data> withBytesNoCopy(void* bytes, std::size_t length, bool freeWhenDone);

  Data(void* bytes, std::size_t length, bool freeWhenDone)
      : bytes_(bytes), length_(length), freeWhenDone_(freeWhenDone) {}
  ~Data() override;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  const void* bytes() const { return bytes_; }
  std::size_t length() const { return length_; }

  std::string className() const override { return "NSData"; }
  std::string description() const override;

 private:
  void* bytes_;
  std::size_t length_;
  bool freeWhenDone_;
};

}  // namespace foundation
