// The photo-library command line, run as a person runs it: the demo library, JSON listings,
// settings that the extensions then see, and clear failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/Installed.h"
#include "photos/LibraryFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Run {
  int exitCode = -1;
  std::string out;
};

// Runs the tool with `arguments` (each single-quoted; the test's own paths hold no quote).
Run tool(const std::vector<std::string>& arguments) {
  const char* build = std::getenv("VELORA_BUILD_DIR");
  std::string command = "'" + (fs::path(build ? build : ".") / "bin/photo-library").string() + "'";
  for (const auto& argument : arguments) command += " '" + argument + "'";
  command += " 2>&1";
  Run run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Tool, SampleThenListShowsTheDemoLibrary) {
  VELORA_REQUIRE_INSTALLED(fs::exists("/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg"),
                           "the wallpaper packages of scripts/packages.txt");
  fixture::TempFolder folder;
  std::string library = (folder / "demo").string();
  auto sample = tool({"sample", library});
  ASSERT_EQ(sample.exitCode, 0) << sample.out;
  EXPECT_NE(sample.out.find("skipped 0"), std::string::npos) << sample.out;

  auto listed = tool({"list", "--library", library, "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.out;
  json assets = json::parse(listed.out);
  std::map<int, int> types, albums;
  std::string previous = "9999";
  bool large = false, portrait = false;
  for (const auto& asset : assets) {
    ++types[asset["mediaType"].get<int>()];
    for (int album : asset["albums"]) ++albums[album];
    EXPECT_LE(asset["creationDate"].get<std::string>(), previous);  // newest first
    previous = asset["creationDate"].get<std::string>();
    large = large || asset["pixelWidth"].get<int>() > 2999;
    portrait = portrait || asset["pixelHeight"].get<int>() > asset["pixelWidth"].get<int>();
  }
  EXPECT_EQ(types[1], 60);
  EXPECT_EQ(types[2], 3);
  EXPECT_EQ(albums[210], 12);
  EXPECT_EQ(albums[212], 6);
  EXPECT_EQ(albums[215], 12);
  EXPECT_TRUE(large && portrait);

  auto stats = tool({"stats", "--json", "--library", library});
  ASSERT_EQ(stats.exitCode, 0) << stats.out;
  EXPECT_EQ(json::parse(stats.out)["authorizationStatus"], 3);
}

TEST(Tool, SettingsByHandAndClearFailures) {
  fixture::TempFolder folder;
  fixture::writePhoto(folder / "photos/a.jpg", fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00"));
  std::string library = (folder / "library").string();
  auto imported = tool({"import", (folder / "photos").string(), "--library", library});
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_NE(imported.out.find("imported 1, already known 0, skipped 0"), std::string::npos) << imported.out;
  std::string id = json::parse(tool({"list", "--json", "--library", library}).out)[0]["localIdentifier"];

  EXPECT_EQ(tool({"album", "add", "long-exposure", id, "--library", library}).exitCode, 0);
  EXPECT_EQ(tool({"limit", "add", id, "--library", library}).exitCode, 0);
  auto seven = tool({"authorize", "7", "--library", library});
  EXPECT_EQ(seven.exitCode, 0);
  EXPECT_NE(seven.out.find("warning"), std::string::npos) << seven.out;
  json stats = json::parse(tool({"stats", "--json", "--library", library}).out);
  EXPECT_EQ(stats["albums"]["215"], 1);
  EXPECT_EQ(stats["limitedSelection"], 1);
  EXPECT_EQ(stats["authorizationStatus"], 7);

  struct Failure {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Failure& f :
       std::vector<Failure>{{{"list", "--library", (folder / "missing").string()}, "does not exist"},
                            {{"list", "--library", (folder / "photos").string()}, "not a photo library"},
                            {{"album", "add", "999", id, "--library", library}, "unknown album"},
                            {{"album", "add", "210", "NO-SUCH-ID", "--library", library}, "no asset"},
                            {{"authorize", "maybe", "--library", library}, "unknown status"},
                            {{"import", (folder / "nowhere").string(), "--library", library}, "does not exist"}}) {
    auto run = tool(f.arguments);
    EXPECT_EQ(run.exitCode, 1) << f.arguments[0] << ": " << run.out;
    EXPECT_NE(run.out.find(f.message), std::string::npos) << run.out;
  }
}

}  // namespace
