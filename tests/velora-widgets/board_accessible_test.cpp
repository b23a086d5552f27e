// The board's tiles as assistive technology meets them: the window runs in this process (on a
// display of its own, see CMakeLists.txt) with GTK's test accessibility backend, which needs
// no accessibility bus, and each tile's accessible name is read back through it. Keys go to
// the window through xdotool, as a person's would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BoardProcess.h"
#include "BoardWindow.h"
#include "gtk/MainQueueSource.h"
#include "photos/Library.h"

extern "C" void board_register_resource();

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the default main context until `condition` holds or `seconds` have passed; tells which.
bool runUntil(const std::function<bool()>& condition, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Wakes the loop now and then, so that the deadline is seen when nothing else happens.
  guint tick = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = condition();
  while (!held && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, TRUE);
    held = condition();
  }
  g_source_remove(tick);
  return held;
}

// Every widget under `root` (itself included) named `name`, in the tree's order.
void collect(GtkWidget* root, const std::string& name, std::vector<GtkWidget*>& found) {
  if (name == gtk_widget_get_name(root)) found.push_back(root);
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
    collect(child, name, found);
}

GtkWidget* widgetNamed(GtkWidget* root, const std::string& name) {
  std::vector<GtkWidget*> found;
  collect(root, name, found);
  return found.size() == 1 ? found.front() : nullptr;
}

// Whether the item labelled `label` in the context menu of `tile` can be chosen, as a person
// sees it (greyed out or not); nullopt when the menu has no such item.
std::optional<bool> menuItemOffered(GtkWidget* tile, const std::string& label) {
  std::vector<GtkWidget*> pending = {tile};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkModelButton") {
      char* text = nullptr;
      g_object_get(widget, "text", &text, nullptr);
      bool same = text && label == text;
      g_free(text);
      if (same) return gtk_widget_is_sensitive(widget);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
      pending.push_back(child);
  }
  return std::nullopt;
}

// The tile's accessible name differs from `expected`: what it is instead; empty when it is
// `expected`.
std::string nameDiffers(GtkWidget* tile, const std::string& expected) {
  if (!gtk_test_accessible_has_property(GTK_ACCESSIBLE(tile), GTK_ACCESSIBLE_PROPERTY_LABEL)) return "(no name)";
  char* differs =
      gtk_test_accessible_check_property(GTK_ACCESSIBLE(tile), GTK_ACCESSIBLE_PROPERTY_LABEL, expected.c_str());
  std::string text = differs ? differs : "";
  g_free(differs);
  return text;
}

class BoardAccessible : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The test backend keeps what the tiles say, for gtk_test_accessible_* to read.
    setenv("GTK_A11Y", "test", 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GSK_RENDERER", "cairo", 1);
    board_register_resource();
    // One application for every test: a process registers it once.
    application = ADW_APPLICATION(adw_application_new("org.velora.WidgetsAccessibleTest", G_APPLICATION_NON_UNIQUE));
    ASSERT_TRUE(g_application_register(G_APPLICATION(application), nullptr, nullptr));
  }
  static void TearDownTestSuite() { g_clear_object(&application); }

  void SetUp() override {
    char pattern[] = "/tmp/board-accessible-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::create);
    ASSERT_TRUE(library.ok());
    ASSERT_TRUE((*library)->setAuthorizationStatus(3).ok());
    board::BoardOptions options;
    options.boardFile = dir / "board.json";
    options.module = fs::path(BOARD_TEST_EXTENSIONS_DIR) / "BoardTestWidgets.so";
    options.widgetHost = WIDGET_HOST;
    options.self = "/bin/false";
    options.library = dir / "library";
    options.now = 1797600000;
    options.timeoutSeconds = 3;  // the widget that never answers is given up on after 3 s
    window = board::boardWindowNew(application, options);
    board::presentBoard(window);
  }

  void TearDown() override {
    if (window) gtk_window_destroy(GTK_WINDOW(window));
    runUntil([] { return false; }, 0.2);
    fs::remove_all(dir);
  }

  // The board file's widgets, once it is written.
  json storedWidgets() const {
    json board = json::parse(boardtest::slurp(dir / "board.json"), nullptr, false);
    return board.is_object() ? board["widgets"] : json::array();
  }

  bool nameBecomes(GtkWidget* tile, const std::string& expected, double seconds = 15) {
    return runUntil([&] { return nameDiffers(tile, expected).empty(); }, seconds);
  }

  // Keys to the window titled `title`, as a person types them; the window takes them in as the
  // loop runs.
  void keys(const std::string& title, const std::string& sequence) {
    ASSERT_EQ(
        boardtest::run("timeout 10 xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync"), 0)
        << title;
    for (std::size_t at = 0; at < sequence.size();) {
      std::size_t end = sequence.find(' ', at);
      if (end == std::string::npos) end = sequence.size();
      boardtest::run("xdotool key " + sequence.substr(at, end - at));
      runUntil([] { return false; }, 0.25);
      at = end + 1;
    }
  }

  velora_gtk::MainQueueSource mainQueue;
  fs::path dir;
  static inline AdwApplication* application = nullptr;
  VeloraBoardWindow* window = nullptr;
};

// The default board's tiles say which widget each is, in which size, and what it shows: the
// links of the shown entry, that it waits for its timeline, or why it has none.
TEST_F(BoardAccessible, EveryTileOfTheDefaultBoardSaysWhatItShows) {
  ASSERT_TRUE(runUntil([&] { return storedWidgets().size() == 4; }, 20));
  std::map<std::string, GtkWidget*> tiles;
  for (const auto& widget : storedWidgets()) {
    std::string name = widget["kind"].get<std::string>() + "-" + widget["family"].get<std::string>();
    tiles[widget["kind"]] = widgetNamed(GTK_WIDGET(window), name);
    ASSERT_NE(tiles[widget["kind"]], nullptr) << name;
  }
  EXPECT_EQ(storedWidgets()[3]["family"], "accessoryRectangular");

  // Hangs never answers: until the timeout it is loading, then it says why it shows nothing.
  EXPECT_EQ(nameDiffers(tiles["Hangs"], "Hangs, Small: Loading…"), "");
  const struct {
    const char* kind;
    std::string name;
  } expected[] = {
      {"Slots", "Slots, Small: 3 photos to open in Velora"},
      {"Slow", "Slow, Small: opens Velora"},
      {"Counter", "Counter, Lock Screen, Rectangular: no link"},
      {"Hangs", "Hangs, Small: Unavailable. the timeline request of Hangs did not return within 3 s"},
  };
  for (const auto& tile : expected)
    EXPECT_TRUE(nameBecomes(tiles[tile.kind], tile.name))
        << tile.kind << ": " << nameDiffers(tiles[tile.kind], tile.name);
}

// A tile's name follows what it shows: the Slots widget edited from the keyboard (its menu's
// Edit Widget by its mnemonic, a new count typed, Ctrl+Enter, or Enter in the field) shows
// five slots and says so; an edit left with Escape changes neither.
TEST_F(BoardAccessible, ATilesNameFollowsAParameterEdit) {
  ASSERT_TRUE(runUntil([&] { return storedWidgets().size() == 4; }, 20));
  GtkWidget* slots = widgetNamed(GTK_WIDGET(window), "Slots-systemSmall");
  ASSERT_NE(slots, nullptr);
  ASSERT_TRUE(nameBecomes(slots, "Slots, Small: 3 photos to open in Velora")) << nameDiffers(slots, "");
  ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), slots);

  keys("Widgets", "Menu e");
  keys("Edit Slots", "ctrl+a 5 ctrl+Return");
  EXPECT_TRUE(nameBecomes(slots, "Slots, Small: 5 photos to open in Velora"))
      << nameDiffers(slots, "Slots, Small: 5 photos to open in Velora");
  auto stored = [&] { return storedWidgets()[0]["parameters"]; };
  ASSERT_TRUE(runUntil([&] { return stored() == json{{"slots", 5}}; }, 5)) << storedWidgets().dump();
  // Enter in the number field is Done too.
  keys("Widgets", "Menu e");
  keys("Edit Slots", "ctrl+a 4 Return");
  ASSERT_TRUE(runUntil([&] { return stored() == json{{"slots", 4}}; }, 5)) << storedWidgets().dump();
  keys("Widgets", "Menu e");
  keys("Edit Slots", "ctrl+a 5 ctrl+Return");
  ASSERT_TRUE(runUntil([&] { return stored() == json{{"slots", 5}}; }, 5)) << storedWidgets().dump();

  // Escape leaves the form and changes nothing.
  keys("Widgets", "Menu e");
  keys("Edit Slots", "ctrl+a 2 Escape");
  auto formShown = [] { return boardtest::run("xdotool search --onlyvisible --name '^Edit Slots$' >/dev/null") == 0; };
  EXPECT_TRUE(runUntil([&] { return !formShown(); }, 5));
  runUntil([] { return false; }, 0.5);
  EXPECT_EQ(nameDiffers(slots, "Slots, Small: 5 photos to open in Velora"), "");
  EXPECT_EQ(stored(), (json{{"slots", 5}}));
}

// A tile's menu offers only the moves it can make: not Move Earlier on the first tile, not
// Move Later on the last; after a move from the keyboard each tile offers what its new place
// allows.
TEST_F(BoardAccessible, ATilesMenuOffersOnlyTheMovesItsPlaceAllows) {
  ASSERT_TRUE(runUntil([&] { return storedWidgets().size() == 4; }, 20));
  auto kinds = [&] {
    std::vector<std::string> order;
    for (const auto& widget : storedWidgets()) order.push_back(widget["kind"]);
    return order;
  };
  auto expectOffers = [&](const std::string& when) {
    json widgets = storedWidgets();
    for (std::size_t index = 0; index < widgets.size(); ++index) {
      std::string name = widgets[index]["kind"].get<std::string>() + "-" + widgets[index]["family"].get<std::string>();
      GtkWidget* tile = widgetNamed(GTK_WIDGET(window), name);
      ASSERT_NE(tile, nullptr) << name;
      EXPECT_EQ(menuItemOffered(tile, "Move Earlier"), std::optional<bool>(index > 0)) << when << ": " << name;
      EXPECT_EQ(menuItemOffered(tile, "Move Later"), std::optional<bool>(index + 1 < widgets.size()))
          << when << ": " << name;
    }
  };
  expectOffers("at start");
  ASSERT_EQ(kinds(), (std::vector<std::string>{"Slots", "Hangs", "Slow", "Counter"}));

  // The first tile has the focus: its menu's Move Later (by its mnemonic) takes it one on, and
  // it keeps the focus; the same for the last tile moved earlier.
  using Order = std::vector<std::string>;
  keys("Widgets", "Menu l");
  ASSERT_TRUE(runUntil(
      [&] {
        return kinds() == Order{"Hangs", "Slots", "Slow", "Counter"};
      },
      5))
      << storedWidgets().dump();
  expectOffers("after moving the first later");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), widgetNamed(GTK_WIDGET(window), "Slots-systemSmall"));
  gtk_widget_grab_focus(widgetNamed(GTK_WIDGET(window), "Counter-accessoryRectangular"));
  keys("Widgets", "Menu m");
  ASSERT_TRUE(runUntil(
      [&] {
        return kinds() == Order{"Hangs", "Slots", "Counter", "Slow"};
      },
      5))
      << storedWidgets().dump();
  expectOffers("after moving the last earlier");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), widgetNamed(GTK_WIDGET(window), "Counter-accessoryRectangular"));
}

}  // namespace
