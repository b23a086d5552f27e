/*
 * Publishes a small counter class to the shared runtime and drives it by class and selector names,
 * as a caller without its C++ type would. Arguments and results travel as Value objects, and
 * mistakes, including exceptions thrown by a method, come back as error values. The last test
 * checks how those values convert to and from JSON and command arguments.
 */
#include "foundation/Runtime.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

using namespace foundation;

namespace {

class Counter : public Object {
 public:
  std::string className() const override { return "TestCounter"; }
  int value = 0;
};

void publishCounter() {
  // Created once and kept for the process, so publishing again from another test redefines the
  // class around the same counter and its value carries over.
  static auto shared = std::make_shared<Counter>();
  ClassDefinition definition;
  definition.name = "TestCounter";
  definition.classMethod("shared", [](const Arguments&) { return Value(std::static_pointer_cast<Object>(shared)); })
      .instanceMethod("addValue:",
                      [](Object& self, const Arguments& args) {
                        auto& counter = static_cast<Counter&>(self);
                        // Null when the argument isn't an integer. The index before it has no
                        // count check of its own, so the empty-argument case below relies on the
                        // runtime to give an error.
                        const std::int64_t* amount = args[0].asInteger();
                        if (!amount) return Value::error("addValue: takes an integer");
                        counter.value += static_cast<int>(*amount);
                        return Value(counter.value);
                      })
      .instanceMethod("explode", [](Object&, const Arguments&) -> Value { throw std::runtime_error("boom"); });
  Runtime::shared().defineClass(definition);
}

TEST(Runtime, PublishedClassesAnswerBySelector) {
  publishCounter();
  // The total must still be 0 here. The calls then give 2 and 2 + 3 = 5, which shows that both
  // sends reach the same object.
  EXPECT_EQ(*Runtime::shared().send("TestCounter", "addValue:", {Value(2)}).asInteger(), 2);
  EXPECT_EQ(*Runtime::shared().send("TestCounter", "addValue:", {Value(3)}).asInteger(), 5);
  Value shared = Runtime::shared().callClass("TestCounter", "shared");
  // The class definition above has no such selector; the answer carries the class name between
  // angle brackets.
  EXPECT_EQ(*Runtime::shared().call(shared, "description").asString(), "<TestCounter>");
}

TEST(Runtime, MistakesGiveErrorValuesNeverCrashes) {
  publishCounter();
  struct Case {
    Value result;
    const char* mentions;
  };
  const Case cases[] = {
      {Runtime::shared().send("NoSuchClass", "shared"), "NoSuchClass"},
      {Runtime::shared().send("TestCounter", "noSuchSelector"), "noSuchSelector"},
      {Runtime::shared().send("TestCounter", "addValue:", {}), "argument"},
      {Runtime::shared().send("TestCounter", "addValue:", {Value("x")}), "integer"},
      {Runtime::shared().send("TestCounter", "explode"), "boom"},
      {Runtime::shared().call(Value(3), "description"), "not an object"},
  };
  for (const Case& c : cases) {
    // Stops at the first result that isn't an error, so a message is read only from error values.
    ASSERT_TRUE(c.result.isError()) << c.mentions;
    EXPECT_NE(c.result.errorMessage().find(c.mentions), std::string::npos) << c.result.errorMessage();
  }
}

TEST(Value, JsonRoundTripOfEveryKind) {
  const char* texts[] = {
      "null", "true", "12", "1.5", "\"Velora://a_b_0\"", "[1,\"x\",[]]", "{\"filter\":\"film7.png\"}"};
  for (const char* text : texts) {
    auto json = nlohmann::json::parse(text);
    EXPECT_EQ(Value::fromJson(json).toJson(), json) << text;
  }
  // Text that reads as a number becomes an integer, while an identifier with digits in it stays a
  // string.
  EXPECT_EQ(*Value::fromArgument("4").asInteger(), 4);
  EXPECT_EQ(*Value::fromArgument("ABC/L0/001").asString(), "ABC/L0/001");
  // An error turns into an object with the message under "error".
  EXPECT_EQ(Value::error("bad").toJson(), nlohmann::json({{"error", "bad"}}));
}

}  // namespace
