/*
 * Splits script text into Step values and holds the help text for the steps. parseStep handles one
 * step, and parseScript applies it to each line and keeps those that yield something. Neither
 * checks verbs or arguments: an unknown word passes through here and is refused when the step
 * runs.
 */
#include "Steps.h"

#include <sstream>

namespace messageshost {

// A raw string, so its blanks and line breaks appear as typed. The verbs are compared one by one
// in Driver::run, so a change to a verb has to be made in both places.
const char* const kStepHelp = R"(Steps (one per argument or per line of --script; quote steps that have arguments):
  device phone|tablet             device model "iPhone" (screen scale 3; the default) or "iPad"
                                  (scale 2)
  language TAG                    first preferred language, e.g. it-IT, it, en-US
  orientation N                   interface orientation: 1 portrait, 2 upside down, 3 and 4 landscape
  camera-access grant|refuse      the answer given when the extension asks for the camera
  cameras SPEC...                 the cameras, in listing order: back=FILE, front=scene,
                                  unspecified=scene; modifiers ",broken" (cannot be opened),
                                  ",locked" (no exposure change), ",fails" (shots fail); or "none",
                                  or "system" (the machine's cameras); a GStreamer source, whose
                                  description has blanks, goes in --camera "gst:..."
  present compact|expanded [WxH]  shows the extension in that style (at that size in points)
  dismiss                         takes the extension off screen (present shows it again)
  select ROW                      taps a row of the sticker tray (0 removes the sticker)
  tap add-stickers|switch|shutter taps a control of the extension
  slider V                        moves the exposure slider to V
  wait SECONDS                    runs the main queue for that much clock time
  screenshot FILE                 writes the extension's view as a PNG, once its animations in
                                  progress have ended (the clock moves on by what they had left)
The language counts when the extension loads (the first present); cameras and the camera-access
answer at each appearance and permission request; the device model at each layout.)";

std::optional<Step> parseStep(const std::string& text) {
  std::istringstream in(text);
  Step step;
  step.text = text;
  // A successful read gives at least one character, so verb[0] exists. Only the first word is
  // tested for '#': in "tap shutter # now" the last two words become arguments.
  if (!(in >> step.verb) || step.verb[0] == '#') return std::nullopt;
  // Quotes have no meaning here, so a file name with a blank in it becomes two arguments.
  std::string word;
  while (in >> word) step.args.push_back(word);
  return step;
}

std::vector<Step> parseScript(const std::string& text) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string line;
  // A carriage return before the line break counts as a blank when the line is split, so it does
  // not end up in an argument.
  while (std::getline(in, line))
    if (auto step = parseStep(line)) steps.push_back(std::move(*step));
  return steps;
}

}  // namespace messageshost
