#pragma once
// Writing lengths as the dump shows them ("{:g}": six significant digits), with a quick path
// for the whole numbers most frames and parameters are.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace views::engine {

template <class Out>
Out writeNumber(Out out, double v) {
  // Whole numbers below a million print the same either way; -0 keeps its sign through fmt.
  if (v == std::trunc(v) && std::abs(v) < 1e6 && !(v == 0 && std::signbit(v))) {
    fmt::format_int digits(static_cast<long long>(v));
    return std::copy(digits.data(), digits.data() + digits.size(), out);
  }
  return fmt::format_to(out, "{:g}", v);
}

}  // namespace views::engine
