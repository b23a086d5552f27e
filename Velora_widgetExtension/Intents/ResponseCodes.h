#pragma once
// The response codes of the two configuration intents. Seven codes with the raw values 0 to 6;
// a fresh response has `unspecified` (0). Equality and hashing go by the raw value (std::hash
// of an enumeration hashes its underlying integer).
#include <cstdint>
#include <optional>

enum class ConfigurationIntentResponseCode : std::int64_t {
  unspecified = 0,
  ready = 1,
  continueInApp = 2,
  inProgress = 3,
  success = 4,
  failure = 5,
  failureRequiringAppLaunch = 6,
};

enum class FiltersConfigurationIntentResponseCode : std::int64_t {
  unspecified = 0,
  ready = 1,
  continueInApp = 2,
  inProgress = 3,
  success = 4,
  failure = 5,
  failureRequiringAppLaunch = 6,
};

// The code with raw value `raw`; nothing outside 0..6.
template <class Code>
std::optional<Code> responseCodeFromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > 6) return std::nullopt;
  return static_cast<Code>(raw);
}

inline std::optional<ConfigurationIntentResponseCode> ConfigurationIntentResponseCodeFromRawValue(std::int64_t raw) {
  return responseCodeFromRawValue<ConfigurationIntentResponseCode>(raw);
}
inline std::optional<FiltersConfigurationIntentResponseCode> FiltersConfigurationIntentResponseCodeFromRawValue(
    std::int64_t raw) {
  return responseCodeFromRawValue<FiltersConfigurationIntentResponseCode>(raw);
}

template <class Code>
constexpr std::int64_t rawValue(Code code) {
  return static_cast<std::int64_t>(code);
}
