// The asset tool refuses a bad looks table with a message naming the problem, and then writes
// nothing, so a build never ships a half-made bundle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/BuiltProgram.h"

namespace {

// Runs the built tool with both bundle folders, w and m, directly under `out`. Neither is created
// here, so a test can take their existence as proof that the tool wrote something.
testing_support::ProgramRun runTool(const std::filesystem::path& looks, const std::filesystem::path& out) {
  return testing_support::runProgram(MAKE_ASSETS, {"--looks", looks.string(), "--widget-bundle", (out / "w").string(),
                                                   "--message-bundle", (out / "m").string()});
}

// `count` distinct looks; with `copy`, look copy[0] gets the parameters of look copy[1].
std::string looksTable(int count, std::array<int, 2> copy = {-1, -1}) {
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    // The default -1 matches no index. With copy {7, 3}, look 7 keeps its own name but gets p = 3,
    // so exposure and contrast are both 0.030000, as in look 3.
    const int p = i == copy[0] ? copy[1] : i;
    json += std::string(i ? "," : "") + "{\"name\": \"Look " + std::to_string(i) +
            "\", \"exposure\": " + std::to_string(0.01 * p) + ", \"contrast\": " + std::to_string(0.01 * p) + "}";
  }
  return json + "]";
}

TEST(MakeAssets, BadTablesFailWithAReasonAndWriteNothing) {
  struct Case {
    const char* name;
    std::string table;
    std::string mentions;
  };
  const Case cases[] = {
      {"too few looks", looksTable(53), "53 looks; the bundle needs exactly 54"},
      {"unknown key", "[{\"name\": \"A\", \"saturaton\": 1.2}]", "key \"saturaton\": unknown key"},
      {"two looks with one table", looksTable(54, {7, 3}), "film7.png (Look 7): the same table as film3.png (Look 3)"},
  };
  for (const Case& c : cases) {
    // The process id keeps test processes running at once apart; the cases share the folder, so
    // each clears it first.
    const auto dir = std::filesystem::temp_directory_path() / ("velora-make-assets-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before the tool reads it.
    std::ofstream(dir / "looks.json") << c.table;
    const testing_support::ProgramRun run = runTool(dir / "looks.json", dir);
    // Exactly 1, since runProgram gives -1 for a tool killed by a signal, and a crash must not
    // pass as a refusal.
    EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.out;
    EXPECT_NE(run.out.find(c.mentions), std::string::npos) << c.name << ": " << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "w")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "m")) << c.name;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
