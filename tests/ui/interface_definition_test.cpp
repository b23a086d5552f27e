// The interface-definition loader: checks, views, outlets, actions and prototype cells.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "ui/Button.h"
#include "ui/InterfaceDefinition.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace {
using namespace ui;
using nlohmann::json;

// Feeds JSON to the loader and follows it both ways. A good document becomes a definition, is
// handed to a controller and is built into views when the controller's view is asked for; a bad
// one fails in fromJson with a message naming the file and the place. Outlets and actions are
// resolved by asking the owning object by name: the cell for outlets inside its prototype, the
// controller for the rest.
struct Cell : UITableViewCell {
  std::shared_ptr<UILabel> title;
  bool awoke = false;
  void awakeFromNib() override { awoke = true; }
  bool connectOutlet(const std::string& name, const std::shared_ptr<UIView>& view) override {
    return name == "title" && bindOutlet(title, view);
  }
};

struct Controller : UIViewController {
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UILabel> label;
  // Held weakly, so the view tree has to keep the table alive and a user must lock this first.
  std::weak_ptr<UITableView> table;
  int taps = 0;
  bool connectOutlet(const std::string& name, const std::shared_ptr<UIView>& view) override {
    if (name == "button") return bindOutlet(button, view);
    if (name == "label") return bindOutlet(label, view);
    if (name == "table") return bindOutlet(table, view);
    // False tells the loader that nobody took the outlet, which is how the "nobody" view below
    // leads to a diagnostic.
    return false;
  }
  UIControl::Action actionForSelector(const std::string& selector) override {
    if (selector != "tap:") return nullptr;
    // The action holds a bare this, so it may run only while the controller is alive.
    return [this](const std::shared_ptr<UIView>&) { ++taps; };
  }
};

// Wraps a view in the smallest document the loader accepts, so tests vary only the view and error
// paths begin with controller.view.
json definition(json view) {
  return json{{"format", 1}, {"controller", {{"class", "Controller"}, {"view", std::move(view)}}}};
}

TEST(InterfaceDefinition, BuildsViewsWithTheirLooksOutletsAndActions) {
  // Registration comes before loading, since fromJson refuses class names it does not know.
  registerViewClass("TestCell", [] { return std::make_shared<Cell>(); });
  // In nlohmann's brace syntax a list made up only of pairs that start with a string becomes an
  // object, and any other list an array. Thus {"class", "UIView"} is a member, {0, 0, 320, 480} an
  // array, and a list holding one object needs one more pair of braces.
  json root = {
      {"class", "UIView"},
      {"frame", {0, 0, 320, 480}},
      {"backgroundColor", "#102030"},
      {"subviews",
       {{{"class", "UIButton"},
         {"outlet", "button"},
         {"frame", {10, 10, 100, 40}},
         {"titles", {{"normal", "Go"}}},
         {"actions", {{{"event", "touchUpInside"}, {"selector", "tap:"}}}}},
        {{"class", "UILabel"}, {"outlet", "label"}, {"text", "Hello"}, {"alpha", 0.5}, {"textAlignment", "center"}},
        {{"class", "UITableView"},
         {"outlet", "table"},
         {"prototypes",
          {{{"class", "TestCell"},
            {"reuseIdentifier", "cell"},
            {"subviews", {{{"class", "UILabel"}, {"outlet", "title"}, {"text", "row"}}}}}}}},
        {{"class", "UIView"}, {"outlet", "nobody"}}}}};
  auto loaded = InterfaceDefinition::fromJson(definition(root), "test", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(loaded->controllerClass(), "Controller");

  auto controller = std::make_shared<Controller>();
  // The definition must be set before the first call of view(), which builds the tree from it.
  controller->setInterfaceDefinition(std::make_shared<InterfaceDefinition>(*loaded));
  // Capturing starts before view() is called, because connecting the outlets during that build is
  // what logs.
  foundation::LogCapture log;
  auto& view = controller->view();
  EXPECT_EQ(view->frame(), (CGRect{0, 0, 320, 480}));
  EXPECT_EQ(view->subviews().size(), 4u);
  ASSERT_TRUE(controller->button);
  EXPECT_EQ(controller->button->titleForState(UIControlStateNormal), std::optional<std::string>("Go"));
  // Sends the event as a tap would, which shows that the selector was resolved to the controller's
  // action and attached to this event.
  controller->button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(controller->taps, 1);
  ASSERT_TRUE(controller->label);
  EXPECT_EQ(controller->label->text(), "Hello");
  EXPECT_EQ(controller->label->alpha(), 0.5);
  // An outlet the controller lacks is reported, not fatal.
  EXPECT_EQ(log.diagnostics().size(), 1u);

  // Each prototype cell is new, with its own outlets, awoken once made.
  auto table = controller->table.lock();
  ASSERT_TRUE(table);
  // The first cell is still held when the second is asked for, and the casts succeed only if the
  // prototype was made through the registered factory.
  auto a = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCellWithIdentifier("cell"));
  auto b = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCellWithIdentifier("cell"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->awoke);
  ASSERT_TRUE(a->title);
  EXPECT_EQ(a->title->text(), "row");
  EXPECT_NE(a->title, b->title);
  EXPECT_EQ(a->reuseIdentifier(), "cell");
}

TEST(InterfaceDefinition, RefusesMalformedDefinitionsNamingThePlace) {
  struct Case {
    json document;
    const char* mentions;
  };
  // Each entry pairs a broken document with text the error must contain, mostly the path of the
  // bad field, with subviews counted from 0. The number 1e300 fits a double, so those entries test
  // range checks rather than parsing; 1.5 for a tag tests that a fraction is refused, and -1 that
  // a line count may not be negative.
  const Case cases[] = {
      {json{{"format", 2}}, "format 1"},
      {definition({{"class", "UIWidget"}}), "unknown class"},
      {definition({{"class", "UIView"}, {"subviews", {{{"class", "UIView"}, {"frame", {1, 2, 3}}}}}}),
       "controller.view.subviews[0].frame"},
      {definition({{"class", "UIView"}, {"backgroundColor", "red"}}), "backgroundColor"},
      {definition({{"class", "UITableView"}, {"prototypes", {{{"class", "UITableViewCell"}}}}}), "reuseIdentifier"},
      {definition({{"class", "UIButton"}, {"actions", {{{"event", "shake"}, {"selector", "x:"}}}}}), "actions"},
      // Values of the wrong type or out of range name their field.
      {json{{"format", "1"}, {"controller", {{"class", "C"}, {"view", {{"class", "UIView"}}}}}}, "format 1"},
      {definition({{"class", "UIView"}, {"hidden", "yes"}}), "controller.view.hidden"},
      {definition({{"class", "UIView"}, {"opaque", 1}}), "controller.view.opaque"},
      {definition({{"class", "UIButton"}, {"enabled", nullptr}}), "controller.view.enabled"},
      {definition({{"class", "UIView"}, {"tag", "7"}}), "controller.view.tag"},
      {definition({{"class", "UIView"}, {"tag", 1e300}}), "controller.view.tag"},
      {definition({{"class", "UIView"}, {"tag", 1.5}}), "controller.view.tag"},
      {definition({{"class", "UILabel"}, {"numberOfLines", "2"}}), "controller.view.numberOfLines"},
      {definition({{"class", "UILabel"}, {"numberOfLines", -1}}), "controller.view.numberOfLines"},
      {definition({{"class", "UIView"}, {"alpha", 1e300}}), "controller.view.alpha"},
      {definition({{"class", "UISlider"}, {"value", 1e300}}), "controller.view.value"},
      {definition({{"class", "UIView"}, {"frame", {0, 0, 1e300, 10}}}), "controller.view.frame"},
      {definition({{"class", "UILabel"}, {"font", {{"size", "big"}}}}), "controller.view.font"},
      {definition({{"class", "UILabel"}, {"font", {{"bold", 1}}}}), "controller.view.font"},
      {definition({{"class", "UIView"}, {"subviews", {5}}}), "controller.view.subviews[0]"},
  };
  for (const auto& c : cases) {
    auto loaded = InterfaceDefinition::fromJson(c.document, "file.json", nullptr);
    ASSERT_FALSE(loaded.ok()) << c.mentions;
    EXPECT_NE(loaded.error().message.find(c.mentions), std::string::npos) << loaded.error().message;
    EXPECT_NE(loaded.error().message.find("file.json"), std::string::npos);
  }
}

TEST(InterfaceDefinition, RefusesViewsNestedTooDeep) {
  // The innermost view counts as the first level and the loop wraps it depth - 1 times, so
  // nested(3) gives three views inside one another.
  const auto nested = [](int depth) {
    json view = {{"class", "UIView"}};
    for (int i = 1; i < depth; ++i) view = {{"class", "UIView"}, {"subviews", json::array({std::move(view)})}};
    return definition(std::move(view));
  };
  // Depth 64 must load, while 20000 must come back as an ordinary error rather than exhaust the
  // stack through recursion. The exact limit between the two is left open.
  EXPECT_TRUE(InterfaceDefinition::fromJson(nested(64), "file.json", nullptr).ok());
  auto deep = InterfaceDefinition::fromJson(nested(20000), "file.json", nullptr);
  ASSERT_FALSE(deep.ok());
  EXPECT_NE(deep.error().message.find("nest"), std::string::npos) << deep.error().message;
}

}  // namespace
