/*
 * Drives the intents by name through the shared runtime, the way a caller without the C++ types
 * would. The fixture publishes the classes and protocols first; tests then look up definitions,
 * create objects and send selectors, with arguments and results passed as Value. A Value can carry
 * a result, null or an error, and the tests keep null, meaning nothing there, apart from an error,
 * meaning a refused argument.
 */
#include <gtest/gtest.h>

#include "Intents/FiltersConfigurationIntent.h"
#include "Intents/Publish.h"
#include "foundation/Runtime.h"

namespace {

using foundation::Runtime;
using foundation::Value;

class PublishedIntents : public ::testing::Test {
 protected:
  // Runs before each test on the one shared runtime, so publishing has to tolerate being repeated
  // within a process.
  void SetUp() override { publishIntentsToRuntime(); }
  Runtime& runtime = Runtime::shared();
};

TEST_F(PublishedIntents, ClassesAndProtocolsArePublishedUnderTheirNames) {
  struct Case {
    const char* name;
    const char* superclass;
  };
  for (Case c : {Case{"ConfigurationIntent", "INIntent"}, Case{"FiltersConfigurationIntent", "INIntent"},
                 Case{"ConfigurationIntentResponse", "INIntentResponse"},
                 Case{"FiltersConfigurationIntentResponse", "INIntentResponse"}}) {
    auto definition = runtime.findClass(c.name);
    ASSERT_TRUE(definition) << c.name;
    EXPECT_EQ(definition->superclass, c.superclass);
    Value made = runtime.callClass(c.name, "new");
    // The error message is streamed so that a failed creation explains itself; the loop stops
    // there because the next check dereferences the object.
    ASSERT_TRUE(made.asObject()) << made.errorMessage();
    EXPECT_EQ(made.asObject()->className(), c.name);
  }
  for (auto [name, first] :
       {std::pair{"ConfigurationIntentHandling", "confirmConfiguration:completion:"},
        std::pair{"FiltersConfigurationIntentHandling", "handleFiltersConfiguration:completion:"}}) {
    auto protocol = runtime.findProtocol(name);
    ASSERT_TRUE(protocol) << name;
    EXPECT_EQ(protocol->adopted, std::vector<std::string>{"NSObject"});
    EXPECT_EQ(protocol->optionalSelectors.size(), 2u);
    // Searches the whole list, so the order of the optional selectors isn't part of the contract.
    EXPECT_NE(std::find(protocol->optionalSelectors.begin(), protocol->optionalSelectors.end(), first),
              protocol->optionalSelectors.end());
  }
  EXPECT_FALSE(runtime.hasClass("ResourceBundleClass"));
}

TEST_F(PublishedIntents, ResponsesAnswerCodeSelectors) {
  // Here the message goes to a class name rather than to an object made beforehand, and the answer
  // is the initialized response.
  Value response =
      runtime.send("FiltersConfigurationIntentResponse", "initWithCode:userActivity:", {Value(5), Value()});
  ASSERT_TRUE(response.asObject()) << response.errorMessage();
  EXPECT_EQ(*runtime.call(response, "code").asInteger(), 5);
  EXPECT_TRUE(runtime.call(response, "userActivity").isNull());

  EXPECT_TRUE(runtime.call(response, "setCode:", {Value(6)}).isNull());
  EXPECT_EQ(*runtime.call(response, "code").asInteger(), 6);
  // 7 and -1 sit just outside the codes 0 to 6. Setter and initializer must both report an error.
  for (int bad : {7, -1}) {
    EXPECT_TRUE(runtime.call(response, "setCode:", {Value(bad)}).isError()) << bad;
    EXPECT_TRUE(
        runtime.send("ConfigurationIntentResponse", "initWithCode:userActivity:", {Value(bad), Value()}).isError());
  }
  // The refused calls above must leave the last good code, 6, in place.
  EXPECT_EQ(*runtime.call(response, "code").asInteger(), 6);
  EXPECT_EQ(*runtime.send("ConfigurationIntentResponse", "code").asInteger(), 0);
}

TEST_F(PublishedIntents, FiltersParameterAndArchivesTravelThroughTheRuntime) {
  EXPECT_TRUE(runtime.send("FiltersConfigurationIntent", "parameter").isNull());

  Value intent = runtime.callClass("FiltersConfigurationIntent", "new");
  EXPECT_TRUE(runtime.call(intent, "setParameter:", {Value(4)}).isNull());
  // Through the runtime a non-number is an error at once, and the 4 set before it must survive, as
  // the decoded intent shows further down.
  EXPECT_TRUE(runtime.call(intent, "setParameter:", {Value("four")}).isError());
  Value archive = runtime.call(intent, "archivedData");
  ASSERT_TRUE(archive.asString());

  Value decoded = runtime.callClass("FiltersConfigurationIntent", "initWithCoder:", {archive});
  ASSERT_TRUE(decoded.as<FiltersConfigurationIntent>()) << decoded.errorMessage();
  EXPECT_EQ(*runtime.call(decoded, "parameter").asInteger(), 4);
  // The same archive as a JSON dictionary, as typed on a command line.
  Value asDictionary = Value::fromArgument(*archive.asString());
  // initWithCoder: takes the archive either as text or as an already parsed dictionary.
  EXPECT_TRUE(runtime.callClass("FiltersConfigurationIntent", "initWithCoder:", {asDictionary}).asObject());
  // An archive of another class decodes to nothing; a non-archive is an error.
  EXPECT_TRUE(runtime.callClass("ConfigurationIntent", "initWithCoder:", {archive}).isNull());
  // Null in the line above means a readable archive of some other class; the number 3 is no
  // archive at all, hence an error.
  EXPECT_TRUE(runtime.callClass("ConfigurationIntent", "initWithCoder:", {Value(3)}).isError());
}

}  // namespace
