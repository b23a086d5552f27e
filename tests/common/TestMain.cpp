// The main of every test program: the program's own start of the image library, as each
// program's main does, then the tests. Listing the tests (how CTest discovers them) starts
// nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "imaging/Start.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    if (auto started = imaging::start(); !started) {
      std::fprintf(stderr, "%s\n", started.error().message.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
