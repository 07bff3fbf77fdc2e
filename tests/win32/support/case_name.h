#pragma once

#include <string>

#include <gtest/gtest.h>

namespace nuobobo::win32_test {

// Names each row of a parameterised test after its `name` field.
struct CaseName final {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace nuobobo::win32_test
