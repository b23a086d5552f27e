#pragma once
// The script language of messages-host: one step per line or per command-line argument,
// a word and its arguments ("present expanded 375x600", "tap shutter", "wait 3").
#include <optional>
#include <string>
#include <vector>

namespace messageshost {

struct Step {
  std::string text;  // as written, for messages and the report
  std::string verb;
  std::vector<std::string> args;
};

// Splits a step on blanks; none for a blank line or a comment ("# ...").
std::optional<Step> parseStep(const std::string& text);
// The steps of a script file's text, one per line.
std::vector<Step> parseScript(const std::string& text);

// Readers of step arguments: each gives the value, or nothing when the text is not one in the
// range. Numbers are decimal; "nan", "inf" and trailing text are refused. Bounds of whole
// numbers stay within what a double holds exactly (2^53).
std::optional<double> readNumber(const std::string& text, double lowest, double highest);
std::optional<long> readWholeNumber(const std::string& text, long lowest, long highest);

// The largest side "present" takes, in points, and the longest "wait", in seconds.
constexpr double kLargestSide = 4096;
constexpr double kLongestWait = 86400;

struct PointSize {
  double width = 0;
  double height = 0;
};
// "WxH" in points, each side above 0 and at most kLargestSide.
std::optional<PointSize> readSize(const std::string& text);

// The help text listing every step.
extern const char* const kStepHelp;

}  // namespace messageshost
