// The operating system's calls behind the record layer's seam.
#include "system_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace rec::detail::sys {
namespace {

// A wrapper with a fixed three-argument signature, because ::open is variadic and cannot fill the
// open slot of Calls directly.
int os_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int os_fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
void os_allocating(std::size_t /*bytes*/) {}

// Starts as a copy of the operating system's calls on its first use, so replace works even before
// any call is made.
Calls& current() {
  static Calls in_use = os_calls();
  return in_use;
}

}  // namespace

const Calls& os_calls() {
  static const Calls os{os_open, ::read, ::write, ::ftruncate, os_fstat, ::close, os_allocating};
  return os;
}

const Calls& calls() { return current(); }

// Copies the old set before overwriting it, so the caller can put it back.
Calls replace(const Calls& with) {
  const Calls old = current();
  current() = with;
  return old;
}

}  // namespace rec::detail::sys
