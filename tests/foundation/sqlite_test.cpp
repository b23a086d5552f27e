// The SQLite wrapper's own promises, apart from any store built on it.
#include "foundation/Sqlite.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// An in-memory database is made where the process stands without touching that folder.
TEST(Sqlite, AnInMemoryDatabaseLeavesNoFileBehind) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sqlite-memory-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    auto db = foundation::sql::Connection::openInMemory();
    ASSERT_TRUE(db) << db.error().message;
    ASSERT_TRUE((*db)->exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);"));
    auto read = (*db)->prepare("SELECT v FROM t");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->step(), foundation::sql::Statement::Step::row);
    EXPECT_EQ(read->integer(0), 1);
    EXPECT_EQ(read->step(), foundation::sql::Statement::Step::done);
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
  std::filesystem::remove_all(folder);
}

}  // namespace
