/*
 * Writes the given message record on the given channel, then stops the program.
 */
#include "stop.hpp"

namespace metutil {

void stop_with_message(int unit, rec::Layout layout, std::initializer_list<rec::Item> items) {
  rec::write(unit, layout, items);
  rec::stop();
}

}  // namespace metutil
