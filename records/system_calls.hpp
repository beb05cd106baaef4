// The record layer's only door to the operating system's files: every
// open, read, write, ftruncate, fstat and close of the channel table goes
// through here, and so does every growth of a record buffer. Tests replace
// the calls to make the Nth one fail with a chosen error (a full disk, a
// file-size limit, an interrupted call, a short write, no memory) and check
// that every file still ends with a whole record.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace rec::detail::sys {

struct Calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, std::size_t size);
  ssize_t (*write)(int fd, const void* buf, std::size_t size);
  int (*ftruncate)(int fd, off_t length);
  int (*fstat)(int fd, struct stat* st);
  int (*close)(int fd);
  // Called before a record buffer grows by `bytes`; may throw
  // std::bad_alloc as the allocation itself would.
  void (*allocating)(std::size_t bytes);
};

// The operating system's own calls.
const Calls& os_calls();
// The calls in use; replacing them returns the previous set.
const Calls& calls();
Calls replace(const Calls& with);

}  // namespace rec::detail::sys
