// The photo-library command line, run as a person runs it: the demo library, JSON listings,
// settings that the extensions then see, and clear failures.
#include <fmt/format.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/BuiltProgram.h"
#include "common/Installed.h"
#include "photos/LibraryFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Run = testing_support::ProgramRun;

// The output is checked as `out` and the outcome as `exitCode`; a failing command is an ordinary
// result here, not a test error.
Run tool(const std::vector<std::string>& arguments) {
  return testing_support::runBuiltProgram("photo-library", arguments);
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
  // Dates are compared as text, and "9999" sorts after any date of an earlier year, so the first
  // asset passes. Equal dates are allowed.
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
  // The maps count by number, and a type or album that never appeared reads as 0, so a missing
  // group fails the comparison instead of stopping the test.
  EXPECT_EQ(types[1], 60);
  EXPECT_EQ(types[2], 3);
  EXPECT_EQ(albums[210], 12);
  EXPECT_EQ(albums[212], 6);
  EXPECT_EQ(albums[215], 12);
  EXPECT_TRUE(large && portrait);

  auto stats = tool({"stats", "--json", "--library", library});
  ASSERT_EQ(stats.exitCode, 0) << stats.out;
  // No `authorize` command has been run, so 3 is the status that `sample` leaves behind.
  EXPECT_EQ(json::parse(stats.out)["authorizationStatus"], 3);
}

TEST(Tool, SettingsByHandAndClearFailures) {
  fixture::TempFolder folder;
  fixture::writePhoto(folder / "photos/a.jpg", fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00"));
  std::string library = (folder / "library").string();
  auto imported = tool({"import", (folder / "photos").string(), "--library", library});
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_NE(imported.out.find("imported 1, already known 0, skipped 0"), std::string::npos) << imported.out;
  // Identifiers are made at import, so the only way to name the photo in later commands is to read
  // its identifier back from the listing.
  std::string id = json::parse(tool({"list", "--json", "--library", library}).out)[0]["localIdentifier"];

  EXPECT_EQ(tool({"album", "add", "long-exposure", id, "--library", library}).exitCode, 0);
  EXPECT_EQ(tool({"limit", "add", id, "--library", library}).exitCode, 0);
  // An unusual number is warned about but still stored: the exit code is 0 and the statistics
  // below give back 7 unchanged. A word that is no status, such as "maybe" further down, is
  // refused.
  auto seven = tool({"authorize", "7", "--library", library});
  EXPECT_EQ(seven.exitCode, 0);
  EXPECT_NE(seven.out.find("warning"), std::string::npos) << seven.out;
  json stats = json::parse(tool({"stats", "--json", "--library", library}).out);
  // JSON object keys are strings, hence "215" in quotes. It is the number behind the name
  // `long-exposure` used above.
  EXPECT_EQ(stats["albums"]["215"], 1);
  EXPECT_EQ(stats["limitedSelection"], 1);
  EXPECT_EQ(stats["authorizationStatus"], 7);

  struct Failure {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each case has one thing wrong and the rest valid, with the real `id` and `library` where they
  // are needed, so the message can only come from that one argument. The `photos` folder exists
  // but holds no library, which must read differently from a missing folder.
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

namespace {

// Runs the tool as another user (nobody) when the test runs as root, who may write anything;
// otherwise as this user. The library is then someone else's or made read-only.
Run toolAsAnotherUser(const std::vector<std::string>& arguments) {
  if (::geteuid() != 0) return tool(arguments);
  const char* build = std::getenv("VELORA_BUILD_DIR");
  std::string program = (fs::path(build ? build : ".") / "bin/photo-library").string();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    // The order matters: once the user is changed, the process may no longer change its groups.
    // Leaving root's supplementary groups in place could still open files to it. Code 125, like
    // 127 for a failed `execv`, keeps a setup failure apart from the tool's own 1.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
    std::vector<char*> argv{program.data()};
    // `execv` wants writable `char*`, which the const arguments cannot give. The copies are
    // complete before their addresses are taken and are not resized afterwards, so the pointers
    // hold.
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    // `execv` finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  Run run;
  char buffer[4096];
  // Reading ends when no write end is open, which is why the parent closed its own; otherwise it
  // would wait for ever. The pipe is drained before `waitpid`, since a child with more output than
  // the pipe holds would block and never exit.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code; -1 matches neither the 0 nor the 1 that the tests
  // expect.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Every folder and file under `root` readable by all and writable by none.
void makeReadOnly(const fs::path& root) {
  using fs::perms;
  // The root is set by itself because the recursive iterator yields only what lies below its
  // starting folder.
  fs::permissions(root, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                            perms::others_read | perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The whole mode is replaced, not just the write bits: files end as 0444 and folders as 0555.
    // Folders need the execute bit, or neither the iterator nor the tool could enter them.
    perms mode = perms::owner_read | perms::group_read | perms::others_read;
    if (entry.is_directory()) mode |= perms::owner_exec | perms::group_exec | perms::others_exec;
    fs::permissions(entry.path(), mode);
  }
}

}  // namespace

// Run as root, the files belong to root and the tool meets them through the "others" bits; run as
// an ordinary user, it meets them through the owner bits. Neither has write permission, so both
// ways lead to the same answers.
TEST(Tool, ALibraryThatCannotBeWrittenCanStillBeRead) {
  fixture::TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00", 10),
                                              fixture::plain("b.jpg", 40, 30, "2026:01:02 10:00:00", 20)});
  built.library.reset();
  std::string library = (folder / "library").string();
  // The whole temporary folder is covered, not only the library: another user must also be able to
  // pass through it and read the photos given to `import`.
  makeReadOnly(folder.path());

  auto stats = toolAsAnotherUser({"stats", "--json", "--library", library});
  ASSERT_EQ(stats.exitCode, 0) << stats.out;
  EXPECT_EQ(json::parse(stats.out)["images"], 2);
  EXPECT_EQ(json::parse(stats.out)["authorizationStatus"], 3);
  auto list = toolAsAnotherUser({"list", "--json", "--library", library});
  ASSERT_EQ(list.exitCode, 0) << list.out;
  EXPECT_EQ(json::parse(list.out).size(), 2u);

  // Reading worked above, so the library does open; a command that writes must then say why it
  // cannot, and not report success.
  auto authorize = toolAsAnotherUser({"authorize", "2", "--library", library});
  EXPECT_EQ(authorize.exitCode, 1);
  EXPECT_NE(authorize.out.find("open for reading only"), std::string::npos) << authorize.out;
  auto import = toolAsAnotherUser({"import", (folder / "photos").string(), "--library", library});
  EXPECT_EQ(import.exitCode, 1);
  EXPECT_NE(import.out.find("cannot write the photo library"), std::string::npos) << import.out;
  // Removing a file needs write permission on the folder that holds it, so permissions are
  // restored from the top down for the clean-up.
  fs::permissions(folder.path(), fs::perms::owner_all);
  for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
    fs::permissions(entry.path(), fs::perms::owner_all);
}

TEST(Tool, AnImportThatLostFilesFailsWithTheCount) {
  fixture::TempFolder folder;
  for (const char* name : {"a.jpg", "b.jpg"})
    fixture::writePhoto(folder / "photos" / name, fixture::plain(name, 40, 30, "2026:01:01 10:00:00", name[0]));
  std::string library = (folder / "library").string();
  // Derivatives cannot be written where files stand in for their folders.
  fs::create_directories(folder / "library/Derivatives");
  // The names run from "00" to "FF" in capitals, for example 10 gives "0A", so whichever prefix a
  // photo would go under is blocked and both files fail.
  for (int prefix = 0; prefix < 256; ++prefix)
    std::ofstream(folder / "library/Derivatives" / fmt::format("{:02X}", prefix)) << "in the way";
  auto run = tool({"import", (folder / "photos").string(), "--library", library});
  // The command ran to its end, yet it exits with 1, so a script notices the loss without reading
  // the text.
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("2 of 2 files could not be imported"), std::string::npos) << run.out;
}

TEST(Tool, NamesArePrintedOnOneLineAndAsTextWhateverTheirBytes) {
  fixture::TempFolder folder;
  fixture::writePhoto(folder / "photos/two\nlines.jpg", fixture::plain("x", 40, 30, "2026:01:01 10:00:00", 10));
  // The byte E9 on its own is not valid UTF-8, though Linux allows it in a file name.
  fixture::writePhoto(folder / "photos/caf\xe9.jpg", fixture::plain("x", 40, 30, "2026:01:02 10:00:00", 20));
  std::string library = (folder / "library").string();
  auto imported = tool({"import", (folder / "photos").string(), "--library", library});
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_NE(imported.out.find("imported 2,"), std::string::npos) << imported.out;

  auto list = tool({"list", "--library", library});
  ASSERT_EQ(list.exitCode, 0) << list.out;
  // A raw line break in the first name would make this 4.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3) << list.out;  // two assets and the total
  // The test looks for a backslash followed by the letter n, two visible characters in place of
  // the line break.
  EXPECT_NE(list.out.find("two\\nlines.jpg"), std::string::npos) << list.out;
  // EF BF BD is UTF-8 for U+FFFD, the replacement character, which stands where the invalid byte
  // was.
  EXPECT_NE(list.out.find("caf\xEF\xBF\xBD.jpg"), std::string::npos) << list.out;
}

// The index is damaged in one way at a time, always starting from the bytes in `sound`, so the
// stages do not build on each other. The last stage puts the sound index back and damages the
// derivatives instead.
TEST(Tool, ADamagedIndexIsAnErrorAndCheckSaysWhere) {
  fixture::TempFolder folder;
  std::vector<fixture::Photo> photos;
  // Forty photos make the index long enough to have a page to spoil and more after it; the size is
  // asserted below.
  for (int i = 0; i < 40; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 40, 30, "2026:01:01 10:00:00", i));
  auto built = fixture::buildLibrary(folder, photos);
  auto first = built.library->assets({});
  ASSERT_TRUE(first && !first->empty());
  std::string identifier = first->front().localIdentifier;
  fs::path derivative = first->front().derivativePath;
  // Closed before the file is copied and overwritten, so that no connection of this process is
  // using it.
  built.library.reset();
  std::string library = (folder / "library").string();
  fs::path index = folder / "library/Library.sqlite";
  auto readIndex = [&] {
    std::ifstream in(index, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Opening truncates the file, and the temporary stream is closed at the end of the statement, so
  // the tool run next finds all the bytes written.
  auto writeIndex = [&](const std::string& bytes) { std::ofstream(index, std::ios::binary) << bytes; };
  const std::string sound = readIndex();

  // The undamaged library passes first, so a later failure can be put down to the damage.
  EXPECT_EQ(tool({"check", "--library", library}).exitCode, 0);

  // One asset's identifier garbled wherever it is stored: the pages are sound, the text not.
  std::string garbled = sound;
  std::string wrong = identifier;
  wrong[0] = 'Z';
  // The replacement has the same length, so nothing in the file moves. The search goes on after
  // each replaced copy; changing only some of them could leave the database at odds with itself,
  // which is another kind of damage.
  for (std::size_t at = 0; (at = garbled.find(identifier, at)) != std::string::npos; at += identifier.size())
    garbled.replace(at, identifier.size(), wrong);
  // Had the identifier not been found as plain text, nothing would have changed and the checks
  // below would be testing a sound index.
  ASSERT_NE(garbled, sound);
  writeIndex(garbled);
  auto list = tool({"list", "--library", library});
  EXPECT_EQ(list.exitCode, 1) << list.out;
  EXPECT_NE(list.out.find("damaged"), std::string::npos) << list.out;
  auto checked = tool({"check", "--library", library});
  EXPECT_EQ(checked.exitCode, 1) << checked.out;
  EXPECT_NE(checked.out.find("malformed identifier"), std::string::npos) << checked.out;

  // A page overwritten, as a failing disk leaves it.
  std::string broken = sound;
  ASSERT_GT(broken.size(), 3 * 4096u);
  // Bytes 8192 to 12287 are overwritten. The start of the file, where SQLite keeps its header, is
  // untouched, so it is still recognised as a database and the damage shows only when it is read.
  std::fill(broken.begin() + 2 * 4096, broken.begin() + 3 * 4096, '\x5a');
  writeIndex(broken);
  // Both commands must fail outright instead of giving figures or a listing drawn from what is
  // still readable.
  for (const char* command : {"stats", "list"}) {
    auto run = tool({command, "--library", library});
    EXPECT_EQ(run.exitCode, 1) << command << ": " << run.out;
    EXPECT_NE(run.out.find("is damaged"), std::string::npos) << command << ": " << run.out;
  }
  checked = tool({"check", "--library", library});
  EXPECT_EQ(checked.exitCode, 1) << checked.out;
  EXPECT_NE(checked.out.find("index: "), std::string::npos) << checked.out;

  // The library's own check: a derivative gone or not a picture.
  writeIndex(sound);
  fs::remove(derivative);
  // The last asset is used here and the first one above, so two different photos are hurt and each
  // problem has its own message.
  std::ofstream(first->back().derivativePath, std::ios::binary) << "not a jpeg";
  checked = tool({"check", "--library", library});
  EXPECT_EQ(checked.exitCode, 1) << checked.out;
  // Both messages are expected from a single run, so `check` has to carry on after the first
  // problem it finds.
  EXPECT_NE(checked.out.find("is missing"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("cannot be decoded"), std::string::npos) << checked.out;
}
