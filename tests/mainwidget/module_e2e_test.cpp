// The real module in the real widget host: a timeline of the main widget rendered from a
// fixture library, and the deep link the host reports for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "mainwidget_fixtures.h"
#include "photos/PHPhotoLibrary.h"

namespace fs = std::filesystem;

namespace {

fs::path buildDir() {
  // The variable is tested before use because constructing a path from a null pointer is
  // undefined. When it is unset the result is an empty path, so hostPath() becomes the relative
  // "bin/widget-host".
  const char* build = std::getenv("VELORA_BUILD_DIR");
  return build ? fs::path(build) : fs::path();
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Single quotes stop the shell from splitting or expanding the path, so a folder name with spaces
// stays one argument. The path itself must contain no single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

fs::path hostPath() { return buildDir() / "bin" / "widget-host"; }
fs::path modulePath() { return buildDir() / "extensions" / "Velora-widget.so"; }

// The last line the host printed on standard output for `arguments`, parsed as JSON.
nlohmann::json hostJson(const std::string& arguments) {
  // std::system returns a status and no output, so the host's standard output goes through a file.
  // Standard error is dropped here to keep it out of the JSON.
  const fs::path out = mwfix::freshFolder("host-output") / "stdout.txt";
  const std::string command = quoted(hostPath()) + " " + arguments + " > " + quoted(out) + " 2>/dev/null";
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
  // command the parse below still runs on whatever was written.
  EXPECT_EQ(run(command), 0) << command;
  std::ifstream in(out);
  std::string line, last, all;
  while (std::getline(in, line)) {
    all += line + "\n";
    if (!line.empty()) last = line;
  }
  // `list` prints one JSON document over several lines; `call` prints the extension's log,
  // then its result on the last line.
  auto whole = nlohmann::json::parse(all, nullptr, false);
  // The `false` argument makes a bad parse return a discarded value instead of throwing. A log
  // line followed by {"a":1} fails as a whole, so the last non-empty line is parsed alone. If that
  // fails too, the caller receives the discarded value.
  return whole.is_discarded() ? nlohmann::json::parse(last, nullptr, false) : whole;
}

TEST(MainWidgetModule, BundleListsItsWidgetsInOrderStartingWithTheMainWidget) {
  const auto listing = hostJson("list " + quoted(modulePath()));
  ASSERT_TRUE(listing.contains("widgets")) << listing.dump();
  std::vector<std::string> kinds;
  for (const auto& widget : listing["widgets"]) kinds.push_back(widget["kind"]);
  const std::vector<std::string> order = {"Velora_widget", "PredictiveFilters", "Lockscreen"};
  ASSERT_FALSE(kinds.empty());
  // This bound keeps order[i] in range below. A listing of just "Velora_widget" passes, while one
  // starting with "PredictiveFilters" fails at index 0.
  ASSERT_LE(kinds.size(), order.size());
  // The widgets present so far, in the bundle's order.
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], order[i]) << i;
}

TEST(MainWidgetModule, EntryPublishesEveryUnitToTheRuntime) {
  struct Call {
    const char* arguments;
    nlohmann::json expected;
  };
  // The arguments reach the shell unquoted, so "CIFilterLut shared" arrives as two words. In the
  // first row the URL's "a_film1.png_0" is expected back as three strings, "a", "film1.png" and
  // "0"; the index is not a number.
  const Call calls[] = {
      {"mySinglePhotoManagerWidget metodoPulisciURLWithStringaURL: Velora://a_film1.png_0",
       {{"localIdentifier", "a"}, {"filter", "film1.png"}, {"imageIndex", "0"}}},
      {"mySingleSharedDataWithExtensions metodoGetDataInAppGroup", "String App Group NIl"},
      {"CIFilterLut shared", {{"class", "CIFilterLut"}, {"description", "<CIFilterLut>"}}},
      {"ConfigurationIntent init",
       {{"class", "ConfigurationIntent"}, {"description", "<ConfigurationIntent parameters={}>"}}},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.arguments);
    EXPECT_EQ(hostJson("call " + quoted(modulePath()) + " " + call.arguments), call.expected);
  }
}

TEST(MainWidgetModule, WidgetHostRendersTheTimelineWithItsDeepLink) {
  const fs::path host = hostPath();
  const fs::path module = modulePath();
  ASSERT_TRUE(fs::exists(host)) << host;
  ASSERT_TRUE(fs::exists(module)) << module;

  // One photo makes the choice predictable, so the deep link can be matched against ids[0] below.
  const auto ids = mwfix::useLibrary({{3200, 2400}}, 3);
  ASSERT_EQ(ids.size(), 1u);
  const fs::path library = photos::PHPhotoLibrary::libraryPath();
  const fs::path out = mwfix::freshFolder("render");
  const fs::path log = out / "extension.log";

  // A fixed --now keeps the time-dependent score repeatable; 11:30 is expected to give 110. `2>&1`
  // follows the file redirection so that both streams land in extension.log.
  const std::string command = quoted(host) + " render " + quoted(module) + " --library " + quoted(library) +
                              " --kind Velora_widget --family systemMedium --request timeline" +
                              " --now 2026-12-18T11:30 --out " + quoted(out) + " > " + quoted(log) + " 2>&1";
  ASSERT_EQ(run(command), 0) << command;

  std::ifstream in(out / "report.json");
  ASSERT_TRUE(in) << "no report.json";
  const auto report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["kind"], "Velora_widget");
  EXPECT_EQ(report["completionCalls"], 1);
  EXPECT_TRUE(report["faults"].empty()) << report["faults"].dump();
  ASSERT_EQ(report["entries"].size(), 1u);
  const auto& entry = report["entries"][0];
  ASSERT_TRUE(entry["widgetURL"].is_string()) << entry.dump();
  // The number part accepts 0 to 53: "film53.png" matches, while "film54.png" and "film07.png" do
  // not. The identifier is inserted as pattern text, so it must hold no regex special characters.
  const std::regex link("Velora://" + ids[0] + "_film([0-9]|[1-4][0-9]|5[0-3])\\.png_0");
  EXPECT_TRUE(std::regex_match(entry["widgetURL"].get<std::string>(), link)) << entry["widgetURL"];
  EXPECT_EQ(entry["relevance"]["score"], 110);
  // Joining `out` with an absolute path yields that absolute path, so the first test covers both
  // absolute names and names relative to the output folder. The second accepts a path relative to
  // the working directory.
  EXPECT_TRUE(fs::exists(out / entry["image"].get<std::string>()) || fs::exists(entry["image"].get<std::string>()))
      << entry["image"];

  // The extension's own log reached the host's standard output.
  std::ifstream logFile(log);
  // The extra parentheses around the first iterator are needed; without them this line would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("LAST SELFIE FILTERED - timeline"), std::string::npos) << text;
  EXPECT_NE(text.find("after date Optional("), std::string::npos) << text;
}

}  // namespace
