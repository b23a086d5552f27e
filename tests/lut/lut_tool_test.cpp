// The lut tool reads a picture's header before decoding it: a file that only claims a huge
// picture is refused by its size at once, and files in formats the tool does not read are
// refused by their content.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "codecs_fixtures.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun runLut(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = popen((std::string(LUT_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(LutTool, PicturesAreJudgedByTheirHeaderBeforeAnyDecode) {
  fixtures::TempDir dir;
  const fixtures::Bytes pgm = {'P', '2', ' ', '5', '1', '2', ' ', '5', '1', '2', ' '};
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    const char* command;
    const char* says;
  };
  const Case cases[] = {
      {"text PGM claiming 512 x 512", pgm, "check", "not an image this program reads"},
      {"text PGM, as a Hald image", pgm, "import-hald", "not an image this program reads"},
      // Decoding first would allocate 900 MB for these; the header alone shows they are no LUT.
      {"PNG claiming 15000 x 15000", fixtures::pngHeaderClaiming(15000, 15000), "check", "15000 x 15000"},
      {"PNG claiming 15000 x 15000, exported", fixtures::pngHeaderClaiming(15000, 15000), "export", "15000 x 15000"},
      {"PNG claiming 15000 x 15000, as a Hald image", fixtures::pngHeaderClaiming(15000, 15000), "import-hald",
       "this one is 15000"},
      // The right size, but the data cannot hold it.
      {"PNG claiming 512 x 512", fixtures::pngHeaderClaiming(512, 512), "check", "cannot decode"},
  };
  for (const Case& c : cases) {
    const auto in = dir.path() / "picture.png";
    fixtures::writeFile(in, c.bytes);
    std::string arguments = std::string(c.command) + " '" + in.string() + "'";
    if (std::string(c.command) != "check") arguments += " '" + (dir.path() / "out.png").string() + "'";
    const ToolRun run = runLut(arguments);
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
    EXPECT_EQ(run.output.find("a valid LUT image"), std::string::npos) << c.name << ": " << run.output;
  }
}

}  // namespace
