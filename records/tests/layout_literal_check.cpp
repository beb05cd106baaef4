// Compiled, not run, by two tests: with a well-formed layout literal it
// builds; with MALFORMED defined the build must stop.
#include <cstdint>

#include "records/records.hpp"

int main() {
  std::int32_t v = 0;
#ifdef MALFORMED
  return rec::write(rec::kStdout, "(1X,I3", {v});
#else
  return rec::write(rec::kStdout, "(1X,I3)", {v});
#endif
}
