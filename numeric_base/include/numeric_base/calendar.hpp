// Calendar steps shared by the date handling of the libraries. Years are
// two-digit (0..99) and roll over from 99 to 0.
#pragma once

#include <cstdint>

namespace numeric {

// Moves (year, month) to the following month: December goes to January of
// the next year, and the year after 99 is 0.
inline void next_month(std::int32_t& year, std::int32_t& month) {
  month += 1;
  if (month == 13) {
    month = 1;
    year += 1;
    if (year == 100) year = 0;
  }
}

}  // namespace numeric
