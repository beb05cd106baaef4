// Test helpers of the product decoders: the sample products of tests/data
// and the comparison of optional measured values.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace recon::testing {

// The whole text of a file.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A sample product of tests/data.
inline std::string sample(const std::string& name) {
  return read_file(std::string(RECON_DATA_DIR) + "/" + name);
}

using Opt = std::optional<double>;

// A decoded value against the expected one: both missing, or both present
// and equal to the printed precision.
inline void expect_value(const Opt& got, const Opt& want, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-4);
  }
}

}  // namespace recon::testing
