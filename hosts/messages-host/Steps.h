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

// The help text listing every step.
extern const char* const kStepHelp;

}  // namespace messageshost
