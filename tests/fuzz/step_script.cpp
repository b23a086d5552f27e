// A messages-host script file: split into steps, and every argument read as the steps read
// numbers and sizes; what a reader accepts lies in its range.
#include <cmath>

#include "FuzzInput.h"
#include "Steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& step : messageshost::parseScript(std::string(fuzz::text(data, size)))) {
    fuzz::require(!step.verb.empty() && step.verb[0] != '#', "a blank or comment line became a step");
    for (const auto& argument : step.args) {
      if (auto n = messageshost::readNumber(argument, 0, messageshost::kLongestWait))
        fuzz::require(*n >= 0 && *n <= messageshost::kLongestWait, "a number outside its range was read");
      if (auto n = messageshost::readWholeNumber(argument, 0, 4))
        fuzz::require(*n >= 0 && *n <= 4, "a whole number outside its range was read");
      if (auto s = messageshost::readSize(argument))
        fuzz::require(s->width > 0 && s->height > 0 && s->width <= messageshost::kLargestSide &&
                          s->height <= messageshost::kLargestSide,
                      "a size outside its range was read");
    }
  }
  return 0;
}
