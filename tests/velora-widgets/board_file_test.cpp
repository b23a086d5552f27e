/*
 * Saves boards to disk and loads them back, checking both the result and what is left in the
 * folder. A load gives an optional board and an optional problem, which tell four outcomes apart:
 * neither for a missing file, a board alone for a clean load, a problem alone for a refused file,
 * and both for a trimmed board. Loading also changes the disk, since a refused or trimmed file is
 * kept under a name beside the original. The fixture gives a test its own temporary folder, so
 * those names cannot meet files of another test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "BoardFile.h"
#include "foundation/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using board::Board;
using board::BoardWidget;

// A board of one widget whose parameter "p" is `depth` levels of `open` ... `close` around 1.
std::string nestedParameters(int depth, const std::string& open, const std::string& close) {
  // Depth 2 with {"a": and } gives {"a":{"a":1}} as the value of "p". The text is joined by hand,
  // so no nested JSON value has to exist even at 100000 levels.
  std::string value = "1";
  std::string text;
  text.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + 100);
  for (int i = 0; i < depth; ++i) text += open;
  text += value;
  for (int i = 0; i < depth; ++i) text += close;
  return "{\"widgets\": [{\"kind\": \"A\", \"family\": \"systemSmall\", \"parameters\": {\"p\": " + text + "}}]}";
}

class BoardFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/board-file-test-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array. A fatal failure here keeps the test body from running with an empty dir.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  fs::path dir;
};

TEST_F(BoardFile, SavesAndLoadsTheSameBoardMakingItsFolder) {
  Board board{{{"Velora_widget", "systemSmall", nlohmann::json::object()},
               {"PredictiveFilters", "systemLarge", {{"parameter", 2}}},
               {"Lockscreen", "accessoryInline", nlohmann::json::object()}}};
  fs::path file = dir / "velora" / "board.json";
  ASSERT_TRUE(board::saveBoard(board, file).ok());
  auto loaded = board::loadBoard(file);
  ASSERT_TRUE(loaded.board.has_value()) << loaded.problem.value_or("");
  EXPECT_FALSE(loaded.problem);
  EXPECT_EQ(*loaded.board, board);
  EXPECT_EQ(loaded.board->widgets[1].assignments(), std::vector<std::string>{"parameter=2"});
  // The board is the user's alone, whatever the umask: its folder 0700, the file 0600.
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(BoardFile, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
  // Neither byte is complete UTF-8: 0xE9 opens a three-byte sequence that ends at once, and 0xC3
  // expects a continuation byte but meets an underscore, which survives. nlohmann's dump throws on
  // such text by default, so saving must ask for replacement.
  Board board{{{"Velora_widget", "systemSmall", {{"title", "caf\xe9"}, {"nested", {{"x", "\xc3_"}}}}}}};
  fs::path file = dir / "board.json";
  ASSERT_TRUE(board::saveBoard(board, file).ok());
  auto loaded = board::loadBoard(file);
  ASSERT_TRUE(loaded.board.has_value()) << loaded.problem.value_or("");
  EXPECT_EQ(loaded.board->widgets[0].parameters["title"], "caf\uFFFD");
  // The board in memory keeps its raw bytes. A string parameter is given as it stands, so title
  // still ends in 0xE9, while the nested object goes through JSON text and gets the replacement
  // character. Keys come out sorted, hence nested before title.
  EXPECT_EQ(board.widgets[0].assignments(), (std::vector<std::string>{"nested={\"x\":\"\uFFFD_\"}", "title=caf\xe9"}));
}

TEST_F(BoardFile, AMissingFileIsAFirstStart) {
  auto loaded = board::loadBoard(dir / "board.json");
  EXPECT_FALSE(loaded.board);
  EXPECT_FALSE(loaded.problem);
  // A widget starts in the first family it offers, so A takes systemMedium, and B, which offers
  // none, is left out.
  auto first = board::defaultBoard({{"A", {"systemMedium", "systemSmall"}}, {"B", {}}, {"C", {"accessoryInline"}}});
  EXPECT_EQ(
      first,
      (Board{{{"A", "systemMedium", nlohmann::json::object()}, {"C", "accessoryInline", nlohmann::json::object()}}}));
}

// A damaged board is moved aside, never overwritten, and the message says why.
TEST_F(BoardFile, ADamagedFileIsKeptAsideWithAMessage) {
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {"{\"widgets\": [", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"version\": 2, \"widgets\": []}", "version 2"},
      {"{\"widgets\": {}}", "no \"widgets\" list"},
      {"{\"widgets\": [{\"family\": \"systemSmall\"}]}", "widget 1 has no \"kind\""},
      {"{\"widgets\": [{\"kind\": \"A\", \"family\": \"systemSmall\"}, {\"kind\": \"B\"}]}",
       "widget 2 (B) has no \"family\""},
      {"{\"widgets\": [{\"kind\": \"A\", \"family\": \"systemSmall\", \"parameters\": 3}]}", "must be an object"},
      // Nested past any stack: refused while it is read, before anything copies it.
      {nestedParameters(100000, "{\"a\":", "}"), "nest more than 16 deep"},
      {nestedParameters(100000, "[", "]"), "nest more than 16 deep"},
      {nestedParameters(17, "{\"a\":", "}"), "nest more than 16 deep"},
  };
  fs::path file = dir / "board.json";
  // The rounds share one folder, so the files set aside pile up: round 0 leaves
  // board.json.damaged, round 1 board.json.damaged-2 and round 2 board.json.damaged-3. A name
  // already taken must not be replaced.
  int round = 0;
  for (const auto& item : cases) {
    write(file, item.text);
    auto loaded = board::loadBoard(file);
    EXPECT_FALSE(loaded.board) << item.text;
    ASSERT_TRUE(loaded.problem) << item.text;
    EXPECT_NE(loaded.problem->find(item.says), std::string::npos) << *loaded.problem;
    EXPECT_FALSE(fs::exists(file));
    fs::path aside =
        round == 0 ? dir / "board.json.damaged" : dir / ("board.json.damaged-" + std::to_string(round + 1));
    EXPECT_NE(loaded.problem->find(aside.string()), std::string::npos) << *loaded.problem;
    EXPECT_EQ(*foundation::readWholeFile(aside, 1 << 20), item.text);
    ++round;
  }
}

// Parameters nested as deep as the bound allows still load.
TEST_F(BoardFile, ParametersWithinTheDepthBoundLoad) {
  fs::path file = dir / "board.json";
  // The root object, the widget list, the widget and its parameters add four levels, so 12 more
  // make 16 in the whole document.
  write(file, nestedParameters(12, "{\"a\":", "}"));
  auto loaded = board::loadBoard(file);
  ASSERT_TRUE(loaded.board) << loaded.problem.value_or("");
  EXPECT_FALSE(loaded.problem);
  EXPECT_TRUE(loaded.board->widgets[0].parameters["p"].is_object());
}

// A board longer than the bound shows its first widgets; the whole file is kept aside and the
// message says so.
TEST_F(BoardFile, ABoardOfTooManyWidgetsIsTrimmedAndKeptAside) {
  Board many;
  // Saving does not apply the bound, loading does. The numbered kinds show which widgets survive:
  // when the first N are kept, the last kind is A followed by N - 1.
  for (int i = 0; i < 10000; ++i)
    many.widgets.push_back({"A" + std::to_string(i), "systemSmall", nlohmann::json::object()});
  fs::path file = dir / "board.json";
  ASSERT_TRUE(board::saveBoard(many, file).ok());
  auto loaded = board::loadBoard(file);
  ASSERT_TRUE(loaded.board);
  ASSERT_EQ(loaded.board->widgets.size(), board::kMaxBoardWidgets);
  EXPECT_EQ(loaded.board->widgets.back().kind, "A" + std::to_string(board::kMaxBoardWidgets - 1));
  ASSERT_TRUE(loaded.problem);
  EXPECT_NE(loaded.problem->find("holds 10000 widgets"), std::string::npos) << *loaded.problem;
  EXPECT_NE(loaded.problem->find((dir / "board.json.damaged").string()), std::string::npos) << *loaded.problem;
  EXPECT_TRUE(fs::exists(dir / "board.json.damaged"));

  Board most{
      std::vector<BoardWidget>(board::kMaxBoardWidgets, BoardWidget{"A", "systemSmall", nlohmann::json::object()})};
  ASSERT_TRUE(board::saveBoard(most, file).ok());
  loaded = board::loadBoard(file);
  EXPECT_FALSE(loaded.problem);
  EXPECT_EQ(loaded.board, most);
}

// A board that is no regular file is refused at once (a FIFO would block the start, a link
// to /dev/zero would be read without end) and moved aside like other damage.
TEST_F(BoardFile, ABoardThatIsNoRegularFileIsRefusedAtOnce) {
  fs::path file = dir / "board.json";
  for (int round = 0; round < 2; ++round) {
    if (round == 0)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_symlink("/dev/zero", file);
    auto loaded = board::loadBoard(file);
    EXPECT_FALSE(loaded.board);
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find("not a regular file"), std::string::npos) << *loaded.problem;
    // symlink_status looks at the entry itself; plain exists would follow a link to /dev/zero and
    // report on the device. The path must be free for the next round.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
  }
}

TEST_F(BoardFile, TheDefaultPathFollowsXdgConfigHome) {
  const char* saved = getenv("XDG_CONFIG_HOME");
  // setenv may invalidate the pointer from getenv, so the value is copied first; later saved is
  // tested only for null, to tell an unset variable from an empty one.
  std::string kept = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(board::defaultBoardPath(), dir / "velora" / "board.json");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_NE(board::defaultBoardPath().string().find(".config/velora/board.json"), std::string::npos);
  if (saved)
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
