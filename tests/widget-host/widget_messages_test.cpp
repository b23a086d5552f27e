// The widget process's messages: each encodes and decodes to itself, and a message of the
// wrong shape is refused with the field it names, never an exception.
#include <gtest/gtest.h>

#include "WidgetMessages.h"

namespace {

using nlohmann::json;
using namespace hostcore;

// Goes through dumped text and back, as a real packet would, so a value that survives only inside
// the json object does not pass.
TEST(WidgetMessages, EveryRequestDecodesToItself) {
  const WidgetAsk ask{"Velora_widget", "systemSmall", "snapshot", {"parameter=4", "name=a b"}};
  // One draw request has no ask, which must come back as absent and not as an empty one. The
  // scales 0.5 and 8 must both be accepted.
  const ProcessRequest requests[] = {
      ListRequest{},
      DrawRequest{false, 7, ask, 2, true},
      DrawRequest{true, 0, std::nullopt, 0.5, false},
      DrawRequest{true, 12, WidgetAsk{"Counter", "accessoryInline", "timeline", {}}, 8, false},
      ForgetRequest{3},
  };
  for (const auto& request : requests) {
    json message = encode(request);
    auto decoded = decodeRequest(json::parse(message.dump()));
    ASSERT_TRUE(decoded.ok()) << message.dump() << ": " << decoded.error().message;
    EXPECT_TRUE(*decoded == request) << message.dump();
  }
}

TEST(WidgetMessages, EveryReplyDecodesToItself) {
  // Equality is exact, so fractions such as 1797600300.5 must come through the text unchanged.
  Outcome outcome{5, "timeline", {"a fault"}, 1, ReloadPolicy{false, 1797600300.5}, 0.25, 0.125, 1797600300.5, {}};
  outcome.entries.push_back({1797600000, 338, 316, 2, "Velora://1_2_3", {{"Velora://x", 1, 2, 30.5, 40}}});
  outcome.entries.push_back({1797600060, 338, 316, 2, std::nullopt, {}});
  // Optional parts appear both set and unset: the policy, the intent, an entry's link text, a
  // parameter's range and an error's slot.
  const ProcessReply replies[] = {
      WidgetList{{{"Velora_widget",
                   "Velora",
                   "The photo of the hour",
                   {"systemSmall", "systemLarge"},
                   "Intent",
                   {{"parameter", "integer", 4, "Number of Filters", 1, 4}, {"title", "string", "x", "", {}, {}}}},
                  {"Counter", "", "", {}, std::nullopt, {}}}},
      outcome,
      Outcome{0, "placeholder", {}, 0, ReloadPolicy{true, 0}, 0, 0, 0, {}},
      Outcome{1, "snapshot", {}, 1, std::nullopt, 0, 0, 0, {}},
      ProcessError{9, "no widget of kind \"Clock\""},
      ProcessError{std::nullopt, "unknown operation \"shout\""},
  };
  for (const auto& reply : replies) {
    json message = encode(reply);
    auto decoded = decodeReply(json::parse(message.dump()));
    ASSERT_TRUE(decoded.ok()) << message.dump() << ": " << decoded.error().message;
    EXPECT_TRUE(*decoded == reply) << message.dump();
  }
}

// Starts from one full request and replaces a single field per case, so the error can be put down
// to that field. A scale of 9 is refused here, while the round trip above accepts 8.
TEST(WidgetMessages, FieldsOfTheWrongTypeOrRangeAreRefusedByName) {
  const json request = {{"op", "request"},         {"slot", 7},  {"kind", "Counter"},
                        {"family", "systemSmall"}, {"scale", 2}, {"parameters", {"a=1"}}};
  struct Case {
    const char* field;
    json value;
  } cases[] = {
      {"slot", "x"},
      {"slot", -1},
      {"slot", 1.5},
      {"op", 5},
      {"kind", 5},
      {"family", json{1}},
      {"scale", "big"},
      {"scale", 9},
      {"parameters", json{1, 2}},
      {"parameters", "a=1"},
      {"appearance", "sepia"},
      {"request", nullptr},
  };
  for (const auto& c : cases) {
    json message = request;
    message[c.field] = c.value;
    auto decoded = decodeRequest(message);
    ASSERT_FALSE(decoded.ok()) << message.dump();
    // Looks only for the field's name, so the rest of the wording may change freely.
    EXPECT_NE(decoded.error().message.find(c.field), std::string::npos) << decoded.error().message;
  }
  EXPECT_FALSE(decodeRequest(json::array()).ok());
  EXPECT_FALSE(decodeRequest({{"op", "request"}, {"slot", 1}}).ok());  // a request says what it asks
  // The checks reach into nested values: an entry's date must be a number, and a policy's kind
  // must be a known one.
  EXPECT_FALSE(decodeReply({{"op", "outcome"}, {"slot", 1}, {"entries", {{{"date", "today"}}}}}).ok());
  EXPECT_FALSE(decodeReply({{"op", "outcome"}, {"slot", 1}, {"policy", {{"kind", "never"}}}}).ok());
}

TEST(WidgetMessages, ParametersTooLongOrTooManyAreRefusedWithTheReason) {
  // "parameter=" is 10 bytes, and with 300000 digits the whole comes to the 300010 the message
  // must state. The message names the parameter without its value.
  WidgetAsk ask{"Velora_widget", "systemSmall", "timeline", {"parameter=" + std::string(300000, '7')}};
  auto checked = checkAsk(ask);
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().message.find("\"parameter\" is 300010 bytes long"), std::string::npos)
      << checked.error().message;
  // The decoder applies the limit as well, so an ask that was encoded without calling checkAsk
  // first is still refused.
  EXPECT_FALSE(decodeRequest(encode(DrawRequest{false, 1, ask, 1, false})).ok());
  // Each parameter is short here, so only their number can be the reason for refusal.
  ask.parameters.assign(kMaxParameters + 1, "a=1");
  EXPECT_FALSE(checkAsk(ask).ok());
  // Both limits are inclusive: the largest number of parameters, each of the largest size, still
  // passes.
  ask.parameters.assign(kMaxParameters, std::string(kMaxParameterBytes, 'a'));
  EXPECT_TRUE(checkAsk(ask).ok());
}

}  // namespace
