// Deep links: the one builder, the parser and what it keeps, and the runtime's view of both.
#include <gtest/gtest.h>

#include "PhotoManager/DeepLink.h"
#include "PhotoManager/Publish.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"

namespace {

using Dictionary = std::map<std::string, std::string>;

// The fields are joined by underscores behind the scheme. An empty filter keeps both separators,
// so "00", "" and 0 give "00__0", which still splits into three parts.
TEST(DeepLink, BuildsTheLinkFromItsThreeFields) {
  EXPECT_EQ(metodoDeepLink("A1B2-C3/L0/001", "film12.png", 0), "Velora://A1B2-C3/L0/001_film12.png_0");
  EXPECT_EQ(metodoDeepLink("00", "", 0), "Velora://00__0");
  EXPECT_EQ(metodoDeepLink("X", "film3.png", 2), "Velora://X_film3.png_2");
  EXPECT_EQ(metodoDeepLink("X", "film3.png", 10), "Velora://X_film3.png_10");
}

// Runs all links through one manager, in table order, because a failed parse must leave the result
// of the previous good one in myDictURLParsato.
TEST(DeepLink, ParsesLinksAndKeepsTheLastGoodOne) {
  struct Case {
    std::string link;
    Dictionary parsed;  // empty: the parse fails
  };
  const std::vector<Case> cases = {
      {"Velora://X/L0/001_film12.png_0",
       {{"localIdentifier", "X/L0/001"}, {"filter", "film12.png"}, {"imageIndex", "0"}}},
      {"Velora://00__0", {{"localIdentifier", "00"}, {"filter", ""}, {"imageIndex", "0"}}},
      {"a_b_c", {{"localIdentifier", "a"}, {"filter", "b"}, {"imageIndex", "c"}}},
      {"Velora://a_b_c_d", {{"localIdentifier", "a"}, {"filter", "b"}, {"imageIndex", "c"}}},
      {"Velora://a_b", {}},
      {"Velora://abc", {}},
      {"", {}},
      {"Velora://x_Velora://y_z", {{"localIdentifier", "x"}, {"filter", "y"}, {"imageIndex", "z"}}},
      {"velora://a_b_c", {{"localIdentifier", "velora://a"}, {"filter", "b"}, {"imageIndex", "c"}}},
      {"Velora://id_film1.png_nope", {{"localIdentifier", "id"}, {"filter", "film1.png"}, {"imageIndex", "nope"}}},
      // One pass from the left: a scheme that a removal brings together stays.
      {"VeloVelora://ra://_a_b", {{"localIdentifier", "Velora://"}, {"filter", "a"}, {"imageIndex", "b"}}},
      // A megabyte of schemes is removed like one.
      {[] {
         std::string link;
         // Gives 120000 × 9 = 1,080,000 characters of schemes. A removal that started again from
         // the front after each cut would take quadratic time here.
         for (int i = 0; i < 120000; ++i) link += "Velora://";
         return link + "x_y_z";
       }(),
       {{"localIdentifier", "x"}, {"filter", "y"}, {"imageIndex", "z"}}},
  };
  mySinglePhotoManagerWidget manager;
  Dictionary lastGood;
  for (const auto& c : cases) {
    // The trace is cut to 40 characters because the last link is over a megabyte long.
    SCOPED_TRACE(c.link.substr(0, 40));
    // A new capture for each link, so the error count below belongs to that link alone.
    foundation::LogCapture capture;
    EXPECT_EQ(manager.metodoPulisciURL(c.link), c.parsed);
    // Follows the rule under test: only a successful parse replaces the kept dictionary. It starts
    // empty, as the property does in a new manager.
    if (!c.parsed.empty()) lastGood = c.parsed;
    EXPECT_EQ(manager.myDictURLParsato, lastGood);
    EXPECT_EQ(capture.count(foundation::LogChannel::console, "dizionario da url non riempito #ERROR"),
              c.parsed.empty() ? 1u : 0u);
  }
}

TEST(DeepLink, ParserLogLines) {
  mySinglePhotoManagerWidget manager;
  foundation::LogCapture capture;
  manager.metodoPulisciURL("Velora://a_b_c");
  auto lines = capture.consoleLines();
  // An ASSERT, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "metodoPulisciURL \n - url passato Velora://a_b_c");
  EXPECT_EQ(lines[1], "stringa senza prefisso a_b_c");
  EXPECT_EQ(lines[2], "array stringhe :\n [\"a\", \"b\", \"c\"]");
  // Only the start is compared, which leaves the printed form of the dictionary open.
  EXPECT_EQ(lines[3].rfind("dizionario da url ", 0), 0u);

  foundation::LogCapture failed;
  manager.metodoPulisciURL("Velora://a_b");
  EXPECT_EQ(failed.consoleLines().back(), "dizionario da url non riempito #ERROR");
  // A failed parse logs four lines as well, with the error in the place of the dictionary line.
  // The count also shows that this capture holds nothing from the first parse.
  EXPECT_EQ(failed.consoleLines().size(), 4u);
}

// The round trip works because none of these fields contains an underscore, the character the
// parser splits on; the slashes and hyphens of the identifier pass through unchanged.
TEST(DeepLink, ABuiltLinkParsesBackToItsFields) {
  mySinglePhotoManagerWidget manager;
  auto parsed =
      manager.metodoPulisciURL(metodoDeepLink("9F86D081-884C-7D65-9A2F-EAA0C55AD015/L0/001", "film53.png", 2));
  EXPECT_EQ(parsed, (Dictionary{{"localIdentifier", "9F86D081-884C-7D65-9A2F-EAA0C55AD015/L0/001"},
                                {"filter", "film53.png"},
                                {"imageIndex", "2"}}));
}

TEST(DeepLink, PublishedToTheRuntime) {
  publishPhotoManagerToRuntime();
  auto& runtime = foundation::Runtime::shared();
  auto shared = runtime.callClass("mySinglePhotoManagerWidget", "shared");
  ASSERT_EQ(shared.asObject(), mySinglePhotoManagerWidget::shared());
  // "init" gives a separate object, so the property changes below do not reach the shared manager.
  auto fresh = runtime.callClass("mySinglePhotoManagerWidget", "init");
  ASSERT_TRUE(fresh.as<mySinglePhotoManagerWidget>());
  EXPECT_NE(fresh.asObject(), shared.asObject());

  foundation::LogCapture capture;
  auto parsed = runtime.call(fresh, "metodoPulisciURLWithStringaURL:", {foundation::Value("Velora://ID_film1.png_1")});
  ASSERT_TRUE(parsed.asDictionary()) << parsed.errorMessage();
  EXPECT_EQ(*parsed.asDictionary()->at("filter").asString(), "film1.png");
  // Reads the property through the runtime, to show that the parse above stored its result on this
  // same object.
  auto property = runtime.call(fresh, "myDictURLParsato");
  ASSERT_TRUE(property.asDictionary());
  EXPECT_EQ(*property.asDictionary()->at("localIdentifier").asString(), "ID");

  auto set = runtime.call(fresh, "setMyDictURLParsato:", {foundation::Value(Dictionary{{"localIdentifier", "Z"}})});
  EXPECT_FALSE(set.isError());
  EXPECT_EQ(fresh.as<mySinglePhotoManagerWidget>()->myDictURLParsato, (Dictionary{{"localIdentifier", "Z"}}));
  // The setter takes string values only; a number inside the dictionary comes back as an error
  // value.
  EXPECT_TRUE(runtime
                  .call(fresh, "setMyDictURLParsato:",
                        {foundation::Value(foundation::Value::Dictionary{{"k", foundation::Value(3)}})})
                  .isError());
  EXPECT_TRUE(runtime.call(fresh, "metodoPulisciURLWithStringaURL:", {foundation::Value(3)}).isError());
  // Neither refused call, the setter's nor the parser's, has touched the dictionary set before
  // them.
  EXPECT_EQ(fresh.as<mySinglePhotoManagerWidget>()->myDictURLParsato, (Dictionary{{"localIdentifier", "Z"}}));
}

}  // namespace
