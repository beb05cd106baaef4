// Linked into a copy of a program, this replaces the record layer's system
// calls with ones that fail on request, for the fault sweeps.
//
// RECORDS_FAULT=count    lets every call through and, at the normal end,
//                        writes the number of calls to RECORDS_FAULT_LOG.
// RECORDS_FAULT=N:KIND   makes call N (1-based, counting every open, read,
//                        write, ftruncate, fstat, close and buffer growth)
//                        fail as KIND says:
//   eio, enospc, efbig, eacces  the call fails with that error (a read, an
//                        fstat or a close that cannot give it gives EIO);
//   eintr                an interruptible call is interrupted once (the
//                        layer must simply try again);
//   short                a write stores half of its bytes and the next
//                        write finds the disk full;
//   a buffer growth fails with std::bad_alloc whatever KIND says, except
//   eintr, which leaves growths and fstat alone.
// Nothing in the programs themselves reads the environment: only these
// test copies do.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "system_calls.hpp"

namespace {

namespace sys = rec::detail::sys;

enum class Kind { none, eio, enospc, efbig, eacces, eintr, short_write };

struct Plan {
  long target = 0;  // 0: no fault
  Kind kind = Kind::none;
  long calls = 0;
  bool disk_full_next = false;
  const char* log = nullptr;
};
Plan plan;

bool hit() { return ++plan.calls == plan.target; }

// The error call N gives; `interruptible` calls may give EINTR, `any_error`
// calls may give any error number.
int error_for(bool interruptible, bool any_error) {
  switch (plan.kind) {
    case Kind::eintr: return interruptible ? EINTR : EIO;
    case Kind::enospc: return any_error ? ENOSPC : EIO;
    case Kind::efbig: return any_error ? EFBIG : EIO;
    case Kind::eacces: return any_error ? EACCES : EIO;
    default: return EIO;
  }
}

int f_open(const char* path, int flags, mode_t mode) {
  if (hit()) {
    errno = error_for(true, true);
    return -1;
  }
  return sys::os_calls().open(path, flags, mode);
}

ssize_t f_read(int fd, void* buf, std::size_t size) {
  if (hit()) {
    errno = error_for(true, false);
    return -1;
  }
  return sys::os_calls().read(fd, buf, size);
}

ssize_t f_write(int fd, const void* buf, std::size_t size) {
  const bool fault = hit();
  if (plan.disk_full_next) {
    plan.disk_full_next = false;
    errno = ENOSPC;
    return -1;
  }
  if (fault) {
    if (plan.kind == Kind::short_write && size > 1) {
      plan.disk_full_next = true;
      return sys::os_calls().write(fd, buf, size / 2);
    }
    errno = error_for(true, true);
    return -1;
  }
  return sys::os_calls().write(fd, buf, size);
}

int f_ftruncate(int fd, off_t length) {
  if (hit()) {
    errno = error_for(true, true);
    return -1;
  }
  return sys::os_calls().ftruncate(fd, length);
}

int f_fstat(int fd, struct stat* st) {
  if (hit() && plan.kind != Kind::eintr) {  // never interrupted
    errno = EIO;
    return -1;
  }
  return sys::os_calls().fstat(fd, st);
}

int f_close(int fd) {
  if (hit()) {
    // Linux releases the descriptor even when close reports an error.
    sys::os_calls().close(fd);
    errno = error_for(true, false);
    return -1;
  }
  return sys::os_calls().close(fd);
}

void f_allocating(std::size_t /*bytes*/) {
  if (hit() && plan.kind != Kind::eintr) throw std::bad_alloc();
}

Kind kind_named(std::string_view name) {
  if (name == "eio") return Kind::eio;
  if (name == "enospc") return Kind::enospc;
  if (name == "efbig") return Kind::efbig;
  if (name == "eacces") return Kind::eacces;
  if (name == "eintr") return Kind::eintr;
  if (name == "short") return Kind::short_write;
  std::fprintf(stderr, "RECORDS_FAULT: unknown kind %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

struct Install {
  Install() {
    const char* request = std::getenv("RECORDS_FAULT");
    if (request == nullptr) return;
    plan.log = std::getenv("RECORDS_FAULT_LOG");
    const std::string_view s(request);
    if (s != "count") {
      const auto colon = s.find(':');
      plan.target = std::strtol(request, nullptr, 10);
      plan.kind = kind_named(colon == std::string_view::npos ? "eio" : s.substr(colon + 1));
    }
    sys::replace(sys::Calls{f_open, f_read, f_write, f_ftruncate, f_fstat, f_close, f_allocating});
  }
  ~Install() {
    if (plan.log == nullptr) return;
    if (std::FILE* f = std::fopen(plan.log, "w")) {
      std::fprintf(f, "%ld\n", plan.calls);
      std::fclose(f);
    }
  }
};
Install install;

}  // namespace
