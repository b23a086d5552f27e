#pragma once
// For a test that needs something scripts/bootstrap installs (a package, a codec, a font): on
// a developer's machine without it the test is skipped, saying what is missing; in CI (CI set
// in the environment), where bootstrap has run, the same absence fails the test, so a broken
// set-up can never pass as skipped tests.
#include <gtest/gtest.h>

#include <cstdlib>

#define VELORA_REQUIRE_INSTALLED(present, what)                                                     \
  do {                                                                                              \
    if (!(present)) {                                                                               \
      if (std::getenv("CI")) FAIL() << what << " is missing, though scripts/bootstrap installs it"; \
      GTEST_SKIP() << what << " is missing (scripts/bootstrap installs it)";                        \
    }                                                                                               \
  } while (0)
