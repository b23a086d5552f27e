#pragma once
// NSNumber: an immutable boxed number (integer, floating point or Bool), as optional numeric
// properties carry it. Reads convert like the platform's: integerValue truncates a floating
// value toward zero. A plain value type; safe to copy between threads.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "foundation/Log.h"
#include "foundation/Value.h"

namespace foundation {

class VELORA_EXPORT NSNumber {
 public:
  static NSNumber numberWithInteger(std::int64_t value) { return NSNumber(Value(value)); }
  static NSNumber numberWithDouble(double value) { return NSNumber(Value(value)); }
  static NSNumber numberWithBool(bool value) { return NSNumber(Value(value)); }
  // The number a Value holds (Bool, integer or number); nothing for any other kind.
  static std::optional<NSNumber> fromValue(const Value& value) {
    if (value.asBool() || value.asInteger() || value.asNumber()) return NSNumber(value);
    return std::nullopt;
  }

  std::int64_t integerValue() const {
    if (const bool* b = value_.asBool()) return *b ? 1 : 0;
    if (const std::int64_t* i = value_.asInteger()) return *i;
    double d = *value_.asNumber();
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  double doubleValue() const {
    if (const bool* b = value_.asBool()) return *b ? 1 : 0;
    return *value_.asNumber();
  }
  bool boolValue() const { return integerValue() != 0 || doubleValue() != 0; }

  const Value& value() const { return value_; }
  std::string description() const {
    if (const bool* b = value_.asBool()) return *b ? "1" : "0";
    if (const std::int64_t* i = value_.asInteger()) return std::to_string(*i);
    return describe(*value_.asNumber());
  }

 private:
  explicit NSNumber(Value value) : value_(std::move(value)) {}
  Value value_;
};

}  // namespace foundation
