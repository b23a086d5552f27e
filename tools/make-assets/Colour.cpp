/*
 * Turns hex digit pairs into components by dividing by 255: "#FF0000" gives red 1.0.
 */
#include "Colour.h"

#include <cstdio>

namespace assets {

Colour hex(const char* text, double alpha) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(text, "#%02x%02x%02x", &r, &g, &b);
  return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

}  // namespace assets
