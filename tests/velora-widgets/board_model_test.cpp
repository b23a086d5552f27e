// The board while the program runs, without a display: placing, order, parameters and saving.
#include <gtest/gtest.h>

#include <fstream>

#include "BoardModel.h"
#include "foundation/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using board::BoardModel;
using board::BoardWidget;
using nlohmann::json;

// kinds reads the order held in memory and storedKinds the order on disk, so comparing them shows
// whether a change has been saved. storedKinds gives an empty list when loading yields no board,
// and its load moves a damaged file aside.
class BoardModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/board-model-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path file() const { return dir / "velora" / "board.json"; }
  std::vector<std::string> kinds(const BoardModel& model) const {
    std::vector<std::string> names;
    for (const auto& placed : model.widgets()) names.push_back(placed.config.kind);
    return names;
  }
  std::vector<std::string> storedKinds() const {
    auto loaded = board::loadBoard(file());
    std::vector<std::string> names;
    if (loaded.board)
      for (const auto& widget : loaded.board->widgets) names.push_back(widget.kind);
    return names;
  }
  fs::path dir;
};

const std::vector<board::OfferedWidget> kOffered = {{"A", {"systemSmall"}}, {"B", {"systemMedium"}}};

TEST_F(BoardModelTest, AFirstStartPlacesEveryOfferedWidgetAndStoresIt) {
  // With no file yet, load places one widget for each offer and writes the file itself, without a
  // call to save, creating the velora folder that SetUp leaves out.
  BoardModel model(file());
  EXPECT_FALSE(model.load(kOffered));
  EXPECT_EQ(kinds(model), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(storedKinds(), (std::vector<std::string>{"A", "B"}));
  EXPECT_NE(model.widgets()[0].slot, model.widgets()[1].slot);
}

// Each change is kept in memory until saved; moves past either end and unknown slots change
// nothing; slots are never reused.
TEST_F(BoardModelTest, PlacesMovesAndRemovesBySlot) {
  BoardModel model(file());
  model.load(kOffered);
  // Slots are kept rather than positions, because a move changes the position of a widget but not
  // its slot.
  int a = model.widgets()[0].slot, b = model.widgets()[1].slot;
  auto c = model.add({"C", "systemLarge", json::object()});
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(kinds(model), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(storedKinds(), (std::vector<std::string>{"A", "B"})) << "nothing stored before save()";

  // The steps run in order on one model and build on each other: A B C becomes B A C, then B C A,
  // then B A once C is removed. The lambdas run in the loop below, not while the table is built,
  // and report whether the board changed.
  struct Step {
    const char* what;
    std::function<bool()> change;
    bool changed;
    std::vector<std::string> after;
  } steps[] = {
      {"first earlier", [&] { return model.move(a, -1); }, false, {"A", "B", "C"}},
      {"last later", [&] { return model.move(*c, 1); }, false, {"A", "B", "C"}},
      {"first later", [&] { return model.move(a, 1); }, true, {"B", "A", "C"}},
      {"last earlier", [&] { return model.move(*c, -1); }, true, {"B", "C", "A"}},
      {"remove middle", [&] { return model.remove(*c); }, true, {"B", "A"}},
      {"remove again", [&] { return model.remove(*c); }, false, {"B", "A"}},
      {"unknown slot", [&] { return model.move(999, 1); }, false, {"B", "A"}},
  };
  for (auto& step : steps) {
    EXPECT_EQ(step.change(), step.changed) << step.what;
    EXPECT_EQ(kinds(model), step.after) << step.what;
  }
  // B now stands before A, so A is its neighbour at +1 and nothing lies at -1.
  EXPECT_EQ(model.neighbour(b, 1)->slot, a);
  EXPECT_EQ(model.neighbour(b, -1), nullptr);
  auto d = model.add({"D", "systemSmall", json::object()});
  ASSERT_TRUE(d.ok());
  EXPECT_NE(*d, *c);

  ASSERT_TRUE(model.setParameters(b, {{"parameter", 2}}));
  // The slot of the removed C still finds nothing although D was added since, so a stale slot
  // cannot change another widget.
  EXPECT_FALSE(model.setParameters(*c, {{"parameter", 2}}));
  ASSERT_TRUE(model.save().ok());
  EXPECT_EQ(storedKinds(), (std::vector<std::string>{"B", "A", "D"}));
  EXPECT_EQ(board::loadBoard(file()).board->widgets[0].parameters, (json{{"parameter", 2}}));
}

TEST_F(BoardModelTest, AFullBoardRefusesAnotherWidget) {
  BoardModel model(file());
  // No offers give an empty board; with kOffered two places would be taken and the loop would hit
  // the bound early.
  model.load({});
  for (std::size_t i = 0; i < board::kMaxBoardWidgets; ++i)
    ASSERT_TRUE(model.add({"A", "systemSmall", json::object()}).ok());
  auto refused = model.add({"A", "systemSmall", json::object()});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("Remove one first"), std::string::npos);
  EXPECT_EQ(model.widgets().size(), board::kMaxBoardWidgets);
}

// A damaged board starts fresh and is stored at once; the person reads why; a board that
// cannot be stored says so too.
TEST_F(BoardModelTest, ADamagedOrUnwritableBoardIsReported) {
  // An ofstream does not create folders, and SetUp makes just dir.
  fs::create_directories(file().parent_path());
  std::ofstream(file()) << "{\"widgets\": [";
  BoardModel model(file());
  auto problem = model.load(kOffered);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("not valid JSON"), std::string::npos) << *problem;
  EXPECT_EQ(storedKinds(), (std::vector<std::string>{"A", "B"}));

  fs::create_directories(dir / "blocked");
  BoardModel blocked(dir / "blocked" / "file" / "board.json");
  // A plain file now stands where the board's folder would go, so the folder cannot be made
  // whatever the permissions. load still fills the board in memory and returns the problem.
  std::ofstream(dir / "blocked" / "file") << "not a folder";
  problem = blocked.load(kOffered);
  ASSERT_TRUE(problem);
  EXPECT_EQ(kinds(blocked), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
