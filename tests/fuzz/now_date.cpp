// What people type for --now: any date parse accepts has a readable form.
#include <cmath>

#include "FuzzInput.h"
#include "foundation/Date.h"

// Text that does not parse is simply dropped; the checks below apply to accepted dates.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto date = foundation::Date::parse(std::string(fuzz::text(data, size)));
  if (!date) return 0;
  // Both bounds are inclusive, so a date exactly on either end passes.
  fuzz::require(date->secondsSince1970 >= foundation::Date::kEarliestSeconds &&
                    date->secondsSince1970 <= foundation::Date::kLatestSeconds,
                "a date outside the years 1 to 9999 was accepted");
  // The offset searched for is zero, so the description must be in UTC.
  fuzz::require(date->description().find(" +0000") != std::string::npos, "a parsed date has no readable form");
  (void)date->iso8601();
  (void)date->localDescription();
  return 0;
}
