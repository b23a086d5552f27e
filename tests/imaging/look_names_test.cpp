// The looks table's names: each entry's "name" in bundle order, "" where an entry has none, and
// an error for text that is no list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/LookNames.h"

namespace {

// Passes short JSON texts to imaging::readLookNames and checks both outcomes: the list of names,
// or an error with its message. An entry without a usable name still takes a place as "", so
// positions in the list keep matching the entries of the table. An empty table is a success with
// no names.
TEST(LookNames, EachEntryGivesItsNameOrNothing) {
  struct Case {
    const char* what;
    const char* table;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"names in order", R"([{"name": "Warm"}, {"name": "Cold", "lift": 0.2}])", {"Warm", "Cold"}},
      {"an empty table", "[]", {}},
      {"comments", "// the looks\n[{\"name\": \"Warm\"} // film0\n]", {"Warm"}},
      {"no name", R"([{"lift": 1}, {"name": "Cold"}])", {"", "Cold"}},
      {"a name that is no text", R"([{"name": 7}, {"name": null}, {"name": "Cold"}])", {"", "", "Cold"}},
      {"an entry that is no object", R"(["Warm", 3, {"name": "Cold"}])", {"", "", "Cold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto names = imaging::readLookNames(c.table);
    ASSERT_TRUE(names) << names.error().message;
    EXPECT_EQ(*names, c.names);
  }
}

TEST(LookNames, TextThatIsNoListIsAnError) {
  // Empty text, a lone object, an array left open and a bare string share one message.
  for (const char* table : {"", "{\"name\": \"Warm\"}", "[{\"name\": \"Warm\"}", "\"Warm\""}) {
    SCOPED_TRACE(table);
    auto names = imaging::readLookNames(table);
    ASSERT_FALSE(names);
    EXPECT_EQ(names.error().message, "not a JSON list of looks");
  }
}

}  // namespace
