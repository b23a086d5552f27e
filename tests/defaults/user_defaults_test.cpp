/*
 * Drives NSUserDefaults against real suite files on disk. Each test makes a TempHome before it
 * touches the defaults, because that object points the environment variables that decide where a
 * suite lives at a fresh directory. Most then open a suite by name and check what one object
 * writes through another object, through file modes or through raw SQL on the same database.
 * LogCapture gathers the diagnostics that refusals are expected to leave. The last test covers the
 * standard defaults, which have no suite name and leave no file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "defaults/TempHome.h"
#include "foundation/Log.h"
#include "foundation/Sqlite.h"
#include "foundation/UserDefaults.h"

using foundation::LogCapture;
using foundation::NSUserDefaults;
using foundation::Value;

namespace {

// A name of this form resolves to a group container under the data directory, while a plain one
// such as "settings" goes to the config directory.
const std::string kSuite = "group.com.velora.extension";

// Runs `sql` on `file` with a connection of the test's own, as another program would.
void runSql(const std::filesystem::path& file, const std::string& sql) {
  // Creation is allowed because the "newer format" case builds the database before any suite has
  // been opened.
  foundation::sql::OpenOptions options;
  options.access = foundation::sql::OpenOptions::Access::readWriteCreate;
  auto db = foundation::sql::Connection::open(file, options);
  // ASSERT macros return from the enclosing function, so the helper must be void, and a failure
  // here ends the helper but not the calling test.
  ASSERT_TRUE(db) << db.error().message;
  auto ran = (*db)->exec(sql);
  ASSERT_TRUE(ran) << ran.error().message;
}

TEST(UserDefaults, ValuesRoundTripBetweenObjectsOfOneSuite) {
  TempHome home;
  auto writer = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(writer);
  // The text mixes a two-byte UTF-8 character with quotes, so both encoding and escaping must
  // survive storage. The empty strings must come back as strings and not as null.
  const std::pair<const char*, Value> cases[] = {
      {"flag", Value(true)},
      {"count", Value(42)},
      {"ratio", Value(0.75)},
      {"text", Value("caff\xC3\xA8 \"quoted\"")},
      {"empty", Value("")},
      {"list", Value(Value::Array{Value(""), Value("A"), Value(3)})},
      {"nested", Value(Value::Dictionary{{"a", Value(Value::Array{Value(false)})}, {"b", Value("x")}})},
  };
  for (const auto& [key, value] : cases) ASSERT_TRUE(writer->setObject(value, key)) << key;

  // A second object (another process would open its own) sees every value as written.
  auto reader = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(reader);
  for (const auto& [key, value] : cases) {
    Value read = reader->valueForKey(key);
    // The kind is compared besides the JSON, so a value that comes back as another kind fails even
    // if both print alike.
    EXPECT_EQ(read.kind(), value.kind()) << key;
    EXPECT_EQ(read.toJson(), value.toJson()) << key;
  }
  EXPECT_EQ(reader->stringForKey("text"), std::optional<std::string>("caff\xC3\xA8 \"quoted\""));
  EXPECT_EQ(reader->arrayForKey("list")->size(), 3u);
  // Typed reads of another type give nothing.
  EXPECT_FALSE(reader->stringForKey("count"));
  EXPECT_FALSE(reader->arrayForKey("text"));
  EXPECT_TRUE(reader->valueForKey("absent").isNull());

  // The reader was opened before these removals and has already read both keys, so it must see the
  // change in the store and not answer from what it read earlier.
  ASSERT_TRUE(writer->removeObjectForKey("text"));
  ASSERT_TRUE(writer->setObject(Value(), "count"));  // null removes too
  EXPECT_TRUE(reader->valueForKey("text").isNull());
  EXPECT_TRUE(reader->valueForKey("count").isNull());
  EXPECT_TRUE(reader->synchronize());
}

TEST(UserDefaults, RefusesObjectsAndKeepsTheOldValue) {
  TempHome home;
  auto suite = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(suite);
  ASSERT_TRUE(suite->setObject(Value("kept"), "key"));
  // Capturing starts after the accepted write, so the diagnostics counted below come from the
  // refusals.
  LogCapture capture;
  EXPECT_FALSE(suite->setObject(Value(std::make_shared<foundation::Object>()), "key"));
  // The array itself is storable and only its element is not, so the check has to descend into
  // containers.
  EXPECT_FALSE(suite->setObject(Value(Value::Array{Value::error("x")}), "key"));
  EXPECT_EQ(suite->stringForKey("key"), std::optional<std::string>("kept"));
  EXPECT_FALSE(capture.diagnostics().empty());
}

TEST(UserDefaults, SuiteLivesPrivatelyInTheGroupContainer) {
  TempHome home;
  auto file = NSUserDefaults::suiteFile(kSuite);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, home.container(kSuite) / "Library" / "Preferences" / (kSuite + ".sqlite"));
  auto other = NSUserDefaults::suiteFile("settings");
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, home.root() / "config" / "velora" / "defaults" / "settings.sqlite");
  // No suite has been opened yet: asking for the file's path is enough to create these directories
  // with their private mode.
  for (const auto& directory : {home.container(kSuite), file->parent_path()}) {
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0) << directory;
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << directory;
  }
  // The suite's database and its journals are the user's alone, whatever the umask.
  auto suite = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(suite);
  ASSERT_TRUE(suite->setObject(Value("x"), "key"));
  // SQLite normally deletes the "-wal" journal when the last connection closes, so the suite must
  // still be open, with a write done, for this file to exist.
  for (const char* suffix : {"", "-wal"}) {
    struct stat info {};
    std::string name = file->string() + suffix;
    ASSERT_EQ(stat(name.c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // The name becomes part of a path, so an empty name, a dot name or one with a slash is refused;
  // "../group.x" would otherwise climb out of its directory.
  for (const char* bad : {"", ".", "..", "a/b", "../group.x"}) {
    LogCapture capture;
    EXPECT_FALSE(NSUserDefaults::initWithSuiteName(bad)) << bad;
    EXPECT_FALSE(capture.diagnostics().empty()) << bad;
  }
}

TEST(UserDefaults, UnreadableSuiteFilesAreRefusedAndLeftUntouched) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // The first two files are not databases: one has no SQLite header, the other holds only 15 bytes
  // of it. The third opens as SQLite but carries a version and a column the suite does not accept.
  const Case cases[] = {
      {"garbage", [](const std::filesystem::path& file) { TempHome::write(file, std::string(4096, '\x5A')); }},
      {"truncated header", [](const std::filesystem::path& file) { TempHome::write(file, "SQLite format 3"); }},
      {"newer format",
       [](const std::filesystem::path& file) {
         runSql(file, "CREATE TABLE defaults (key TEXT PRIMARY KEY, value TEXT, extra BLOB); PRAGMA user_version = 2;");
       }},
  };
  for (const auto& c : cases) {
    // A new home for each case means no file from the previous one is in the way.
    TempHome home;
    auto file = NSUserDefaults::suiteFile(kSuite);
    ASSERT_TRUE(file);
    c.make(*file);
    // The bytes are kept from before the attempt, so the comparison below catches an open that
    // repairs, converts or recreates the file.
    std::string before = TempHome::read(*file);
    LogCapture capture;
    EXPECT_FALSE(NSUserDefaults::initWithSuiteName(kSuite)) << c.name;
    ASSERT_EQ(capture.diagnostics().size(), 1u) << c.name;
    EXPECT_NE(capture.diagnostics()[0].find(file->string()), std::string::npos) << c.name;
    // Comparing inside EXPECT_TRUE keeps thousands of raw bytes out of a failure message.
    EXPECT_TRUE(TempHome::read(*file) == before) << c.name << ": the file was changed";
  }
}

// Valid JSON nested `depth` levels deep: 3 gives "[[[]]]".
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(UserDefaults, UndecodableStoredValueReadsAsAnError) {
  TempHome home;
  auto suite = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(suite);
  // Another program may store anything; a value nested deeper than a reader can follow is as
  // unreadable as broken text.
  for (const std::string& stored : {std::string("[\"unterminated"), nestedArrays(20000), nestedArrays(513)}) {
    // Replacing the row lets one key serve all rounds. The text goes straight between SQL quotes,
    // which works because none of the stored strings contains a single quote.
    runSql(*NSUserDefaults::suiteFile(kSuite),
           "INSERT OR REPLACE INTO defaults (key, value) VALUES ('broken', '" + stored + "');");
    LogCapture capture;
    // The untyped read tells a damaged value from an absent one, which would be null; the typed
    // read gives nothing in both cases.
    EXPECT_TRUE(suite->valueForKey("broken").isError()) << stored.substr(0, 20);
    EXPECT_FALSE(suite->arrayForKey("broken"));
    EXPECT_FALSE(capture.diagnostics().empty());
  }
  // 512 levels are still readable and 513, tried above, are not, so the two values pin the limit
  // from both sides.
  runSql(*NSUserDefaults::suiteFile(kSuite),
         "INSERT OR REPLACE INTO defaults (key, value) VALUES ('deep', '" + nestedArrays(512) + "');");
  EXPECT_TRUE(suite->arrayForKey("deep"));
}

TEST(UserDefaults, UpdateAndAppendAreReadModifyWrite) {
  TempHome home;
  auto suite = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_TRUE(suite);
  // The callback gets the current value, null when the key is absent, and returns the new one, or
  // nullopt to leave the store as it is.
  auto seedIfAbsent = [](const Value& current) -> std::optional<Value> {
    if (!current.isNull()) return std::nullopt;
    return Value(Value::Array{Value("")});
  };
  auto first = suite->update("list", seedIfAbsent);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->written);
  auto second = suite->update("list", seedIfAbsent);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->written);
  // A declined update still hands back the value it found.
  EXPECT_EQ(second->value.toJson(), Value(Value::Array{Value("")}).toJson());

  auto appended = suite->appendToArray("list", Value("A"));
  ASSERT_TRUE(appended);
  EXPECT_EQ(Value(*appended).toJson(), Value(std::vector<std::string>{"", "A"}).toJson());
  EXPECT_EQ(suite->valueForKey("list").toJson(), Value(*appended).toJson());

  // An absent key starts a list; a value of another type is replaced by one.
  EXPECT_EQ(Value(*suite->appendToArray("fresh", Value("x"))).toJson(), Value(std::vector<std::string>{"x"}).toJson());
  ASSERT_TRUE(suite->setObject(Value("not a list"), "wrong"));
  LogCapture capture;
  EXPECT_EQ(Value(*suite->appendToArray("wrong", Value("y"))).toJson(), Value(std::vector<std::string>{"y"}).toJson());
  // Replacing a value of another type is reported once; the capture starts after the setup write.
  EXPECT_EQ(capture.diagnostics().size(), 1u);
}

// Four threads append 150 items each through their own connections, 600 in all. If reading the
// list and writing it back were not one transaction, two writers could start from the same list
// and one item would be lost.
TEST(UserDefaults, ConcurrentAppendsFromSeparateConnectionsAllSurvive) {
  TempHome home;
  constexpr int kThreads = 4;
  constexpr int kEach = 150;
  std::vector<std::thread> threads;
  LogCapture capture;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      auto suite = NSUserDefaults::initWithSuiteName(kSuite);
      // A thread that cannot open the suite adds nothing, and the size check after the join then
      // fails.
      if (!suite) return;
      for (int i = 0; i < kEach; ++i)
        EXPECT_TRUE(suite->appendToArray("ids", Value(std::to_string(t) + ":" + std::to_string(i))).ok());
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.diagnostics(), std::vector<std::string>{});
  auto list = NSUserDefaults::initWithSuiteName(kSuite)->arrayForKey("ids");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), static_cast<std::size_t>(kThreads * kEach));
  // Each writer's items appear in the order it appended them.
  std::vector<int> next(kThreads, 0);
  for (const Value& item : *list) {
    const std::string& text = *item.asString();
    int t = std::stoi(text.substr(0, text.find(':')));
    EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[t]++));
  }
}

TEST(UserDefaults, StandardDefaultsAreOneInMemoryObject) {
  TempHome home;
  auto& standard = NSUserDefaults::standardUserDefaults();
  EXPECT_EQ(standard.get(), NSUserDefaults::standardUserDefaults().get());
  EXPECT_EQ(standard->suiteName(), "");
  ASSERT_TRUE(standard->setObject(Value("here"), "user-defaults-test"));
  EXPECT_EQ(standard->stringForKey("user-defaults-test"), std::optional<std::string>("here"));
  // With no file behind it there is nothing to synchronize, so this is false where a suite gives
  // true.
  EXPECT_FALSE(standard->synchronize());
  EXPECT_FALSE(std::filesystem::exists(home.root() / "config"));
  // The object is shared by the whole process and outlives this test, so the key is taken out
  // again.
  EXPECT_TRUE(standard->removeObjectForKey("user-defaults-test").ok());
}

}  // namespace
