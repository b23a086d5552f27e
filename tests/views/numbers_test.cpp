// Lengths in dumps and details: the quick path for whole numbers must print exactly what the
// general "{:g}" form prints.
#include "views/layout/Numbers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace {

TEST(Numbers, WriteAsGeneralFormatDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {0.0, -0.0, 1.0, -3.0, 42.0, 0.5, -0.25, 42.125, 999999.0, -999999.0, 1e6, 1234567.0, 1e-7, 1e300,
                   inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    std::string out = "x";
    views::engine::writeNumber(std::back_inserter(out), v);
    EXPECT_EQ(out, "x" + fmt::format("{:g}", v)) << v;
  }
}

}  // namespace
