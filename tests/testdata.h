// The outside test suites live beside the repository, not in it. A checkout without them skips
// the tests that read them, and says so, instead of failing on a missing file.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#define PW_REQUIRE_TESTDATA()                                            \
  do {                                                                   \
    if (!std::filesystem::is_directory(PW_TESTDATA_DIR))                 \
      GTEST_SKIP() << "no outside test data at " << PW_TESTDATA_DIR;     \
  } while (false)
