/*
 * grievous writes the caller's message record first, then splabort writes the padded routine name
 * on the records standard output and calls rec::stop.
 */
#include "stop.hpp"

#include "records/fixed_text.hpp"

namespace spline {

void splabort(std::string_view name) {
  const rec::FixedText<7> routine(name);
  rec::write(rec::kStdout, "('0 .... GRIEVOUS ERROR IN ',A7)", {routine});
  rec::stop();
}

void grievous(std::string_view name, rec::Layout layout, std::initializer_list<rec::Item> items) {
  rec::write(rec::kStdout, layout, items);
  splabort(name);
}

}  // namespace spline
