// A part that cannot be loaded says which file it looked for and why.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LibraryPart.h"

namespace {

TEST(LibraryPart, AMissingModuleOrEntryIsAnErrorNamingIt) {
  struct Case {
    const char* module;
    const char* entry;
    const char* says;
  };
  const Case cases[] = {
      {"libvelora_no_such_part.so", "velora_part", "cannot load"},
      // The foundation library itself is a module beside itself, without this entry point.
      {"libvelora_foundation.so", "velora_no_such_entry", "has no velora_no_such_entry"},
  };
  for (const auto& c : cases) {
    auto entry = foundation::loadLibraryPart(c.module, c.entry);
    ASSERT_FALSE(entry) << c.module;
    EXPECT_NE(entry.error().message.find(c.says), std::string::npos) << entry.error().message;
    EXPECT_NE(entry.error().message.find(c.module), std::string::npos) << entry.error().message;
  }
}

}  // namespace
