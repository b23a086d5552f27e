// The installed programs' man pages describe what their --help lists: every subcommand (or
// script step) and every option, so one added later without its page fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/BuiltProgram.h"

namespace fs = std::filesystem;

namespace {

// Standard output and error of the program's help (`arguments` before --help).
std::string helpText(const fs::path& program, std::vector<std::string> arguments) {
  arguments.push_back("--help");
  return testing_support::runProgram(program, arguments).out;
}

// The names a help text lists in the section whose heading line starts with `heading`
// ("Subcommands:" in CLI11's help, or a program's own list in its footer): each entry's first word,
// continuation lines left out; the section ends at the first line that is not indented.
std::set<std::string> listedNames(const std::string& help, const std::string& heading) {
  std::set<std::string> names;
  const auto start = help.find("\n" + heading);
  if (start == std::string::npos) return names;
  std::istringstream lines(help.substr(help.find('\n', start + 1) + 1));
  static const std::regex entry(R"(^  ([a-z][a-z-]*)(\s.*)?)");
  std::smatch match;
  for (std::string line; std::getline(lines, line) && !line.empty() && line[0] == ' ';)
    if (std::regex_match(line, match, entry)) names.insert(match[1]);
  return names;
}

// The long options a help text lists, --help left out.
std::set<std::string> longOptions(const std::string& help) {
  std::set<std::string> options;
  static const std::regex option(R"(^  (?:-\w,)?(--[a-z][a-z-]*))");
  std::istringstream lines(help);
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, match, option) && match[1] != "--help") options.insert(match[1]);
  return options;
}

// The page's text with roff's font changes dropped and its escaped hyphens plain.
std::string pageText(const fs::path& page) {
  std::ifstream in(page);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Whether the page has a paragraph heading (.TP then .B/.BI) that starts with `word`.
bool hasHeading(const std::string& page, const std::string& word) {
  return std::regex_search(page, std::regex("\\.TP\\n\\.BI? \"?" + word + "(\\s|\")"));
}

// Each program's page has a paragraph for every long option of its help and for every name its
// help lists under `section`; for subcommands, the page also names each of their own options.
TEST(ManPages, DescribeEverySubcommandAndOptionTheHelpLists) {
  struct Tool {
    const char* program;
    const char* page;
    const char* section;
  };
  const Tool tools[] = {
      {"photo-library", "tools/photo-library/photo-library.1", "Subcommands:"},
      {"lut", "tools/lut/lut.1", "Subcommands:"},
      {"messages-host", "hosts/messages-host/messages-host.1", "Steps "},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.program);
    const fs::path program = testing_support::buildDir() / "bin" / tool.program;
    const fs::path pagePath = fs::path(VELORA_SOURCE_TREE) / tool.page;
    ASSERT_TRUE(fs::exists(pagePath)) << pagePath;
    const std::string page = pageText(pagePath);
    const std::string help = helpText(program, {});
    const std::set<std::string> names = listedNames(help, tool.section);
    ASSERT_FALSE(names.empty()) << help;
    for (const std::string& option : longOptions(help.substr(0, help.find("\n" + std::string(tool.section)))))
      EXPECT_TRUE(hasHeading(page, option)) << option << " has no paragraph of its own";
    const bool subcommands = std::string(tool.section) == "Subcommands:";
    for (const std::string& name : names) {
      EXPECT_TRUE(hasHeading(page, name)) << name << " has no paragraph of its own";
      if (!subcommands) continue;
      for (const std::string& option : longOptions(helpText(program, {name})))
        EXPECT_NE(page.find(option), std::string::npos) << name << " " << option << " is not described";
    }
  }
}

}  // namespace
