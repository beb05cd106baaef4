// Prints the library dew point of each "temperature humidity" pair read from
// standard input, one value with one decimal per line (-999.0 for none), so
// that the drawing tool's own dew points can be held against the library's.
#include <cstdio>

#include "metutil/moisture.hpp"

int main() {
  float t = 0.0f;
  float rh = 0.0f;
  while (std::scanf("%f %f", &t, &rh) == 2) {
    std::printf("%.1f\n", static_cast<double>(metutil::dewpt(t, rh)));
  }
  return 0;
}
