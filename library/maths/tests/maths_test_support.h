// Shared by the maths tests: a scratch current directory, so that table
// caches written by one test never meet another's.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "library/testkit/test_support.h"

namespace vrel::test_support {

class ScratchDirectory : public ::testing::Test {
 protected:
  static std::vector<unsigned char> read_bytes(const std::filesystem::path& name) {
    return test_support::read_bytes(name.string());
  }
  static void write_bytes(const std::filesystem::path& name, const std::vector<unsigned char>& bytes) {
    test_support::write_bytes(name.string(), bytes);
  }

  TemporaryTree tree_;
  const std::filesystem::path directory_ = tree_.cwd();
};

}  // namespace vrel::test_support
