#pragma once
// Fixtures for the main-widget tests: a private home (XDG folders) for the whole test
// process, photo libraries made of generated JPEGs in it, the extension's real bundle as the
// main bundle, a clock set to a given local time, and a way to run a step in a fresh process
// (where every process-wide singleton of the extension starts from its initial values).
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MainWidget/SimpleEntry.h"
#include "foundation/Date.h"
#include "views/AnyView.h"

namespace mwfix {

// The private folder of this process (under the test run's root, removed at the end).
std::filesystem::path processRoot();
// A new empty folder under processRoot().
std::filesystem::path freshFolder(const std::string& name);

struct FixturePhoto {
  int width = 0;
  int height = 0;
};

// A photo library of generated JPEGs with the given authorization status, made the process's
// current library. Gives the local identifiers in import order.
std::vector<std::string> useLibrary(const std::vector<FixturePhoto>& photos, int authorizationStatus);
// Points the process at a folder that holds no library.
void useNoLibrary();

// The extension's bundle from the build tree, as the main bundle.
void useWidgetBundle();

// Local time (TZ is UTC in these tests) on 2026-12-18, or the next day with dayOffset 1.
foundation::Date localTime(int hour, int minute, int dayOffset = 0);

// Runs `body` in a new run of this test binary that executes only the current test, and
// gives what it returned. The test's steps before the call run again in the child.
nlohmann::json inFreshProcess(const std::function<nlohmann::json()>& body);

// The entry's fields as JSON (image as its pixel size), for results of a fresh process.
nlohmann::json describeEntry(const SimpleEntry& entry);

// What a view tree draws, laid out at `size`: the texts as drawn (case applied), in tree
// order, and the widget's URL; and, read from its nodes, the images it names and its
// widgetURL and container-background modifiers.
struct TreeReading {
  std::vector<std::string> texts;
  std::optional<std::string> widgetURL;
  std::vector<std::string> assetImages;  // bundle images by name
  int platformImages = 0;                // images given as pixels
  int widgetURLModifiers = 0;
  int containerBackgrounds = 0;
};
TreeReading readTree(const views::AnyView& view, imaging::Size size = {170, 170});

}  // namespace mwfix
