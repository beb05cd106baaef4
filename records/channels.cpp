// The channel table: connecting channels to files, record buffers, closing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "channel.hpp"
#include "failure.hpp"
#include "system_calls.hpp"

namespace rec {
namespace detail {
namespace {

constexpr std::size_t kReadBlock = 1 << 16;

std::string trim_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

int open_retrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = sys::calls().open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `name` (`st` its status, null when it does not exist) with the
// access that the open status `letter` and the kind of file call for.
// Returns the descriptor, or -1 with the failure code in `code`; sets
// `write_denied` for a channel that may only be read.
int open_file(const std::string& name, char letter, const struct stat* st, int& write_denied, int& code) {
  // Inputs are opened OLD and outputs NEW or UNKNOWN, so the status tells
  // what a program means to do with a file it may not both read and write.
  const bool input = letter == 'O';
  int fd = -1;
  if (st != nullptr && !S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode) && letter != 'N') {
    // A FIFO, pipe or device gets only the access the program needs: a
    // reader that also held a writer end of its own FIFO would wait for
    // itself and never see the end of the data.
    fd = open_retrying(name.c_str(), (input ? O_RDONLY : O_WRONLY) | O_CLOEXEC, 0);
    if (fd >= 0 && input) write_denied = EBADF;
  } else if (letter == 'N') {
    fd = open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      code = kNewFileExists;
      return -1;
    }
  } else {
    fd = open_retrying(name.c_str(), O_RDWR | (input ? 0 : O_CREAT) | O_CLOEXEC, 0666);
    // An input the program may only read is still an input; an output it
    // may not write fails here, before anything was computed for it.
    if (fd < 0 && (errno == EACCES || errno == EROFS) && st != nullptr && input) {
      write_denied = errno;
      fd = open_retrying(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    }
  }
  if (fd < 0) code = errno;
  return fd;
}

// The table exists, and the process is prepared, before main() runs.
[[maybe_unused]] const bool kTableAtStart = (ChannelTable::instance(), true);

}  // namespace

void prepare_process() {
  ::signal(SIGXFSZ, SIG_IGN);
  // Likewise a reader that went away: the write fails with EPIPE and the
  // other files are still written out, instead of all being lost with the
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() returns the lowest free number, which is this one.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

// ---- Channel: output --------------------------------------------------------

void Channel::grow(const std::string& buffer, std::size_t wanted) {
  if (buffer.size() + wanted > buffer.capacity()) sys::calls().allocating(buffer.size() + wanted);
}

int Channel::begin_record() {
  if (write_denied_ != 0) return write_denied_;
  if (reading_mode_) {
    // Writing after reading continues where the reading stands.
    if (regular_) {
      const off_t unread = static_cast<off_t>(rbuf_.size() - rpos_);
      ::lseek(fd_, -unread, SEEK_CUR);
    }
    rbuf_.clear();
    rpos_ = 0;
    reading_mode_ = false;
  }
  record_start_ = wbuf_.size();
  return 0;
}

void Channel::place(std::size_t column, std::string_view chars) {
  const std::size_t at = record_start_ + column;
  grow(wbuf_, std::max(at, wbuf_.size()) - wbuf_.size() + chars.size());
  if (at > wbuf_.size()) wbuf_.append(at - wbuf_.size(), ' ');
  const std::size_t overlap = std::min(chars.size(), wbuf_.size() - at);
  if (overlap > 0) wbuf_.replace(at, overlap, chars.data(), overlap);
  wbuf_.append(chars.data() + overlap, chars.size() - overlap);
}

void Channel::append(std::string_view chars) {
  grow(wbuf_, chars.size());
  wbuf_.append(chars);
}

void Channel::discard_record() { wbuf_.resize(record_start_); }

void Channel::end_record() {
  grow(wbuf_, 1);
  wbuf_.push_back('\n');
  record_ended();
}

void Channel::flush_or_end() {
  if (const int err = flush(); err != 0) write_failed(err);
}

void Channel::write_failed(int err) const {
  ReportInfo info;
  info.unit = unit_;
  info.name = name_;
  failure_report(err, "write", info);
}

off_t Channel::write_position() const {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) {
    struct stat st {};
    return sys::calls().fstat(fd_, &st) == 0 ? st.st_size : -1;
  }
  return ::lseek(fd_, 0, SEEK_CUR);
}

int Channel::flush() {
  // Only whole records leave the buffer; a record a failed statement left
  // unfinished stays behind and is dropped when the channel is released.
  const std::size_t whole = record_start_;
  if (whole == 0 || fd_ < 0) return 0;
  const off_t start = regular_ ? write_position() : -1;
  std::size_t done = 0;
  int err = 0;
  while (done < whole) {
    const ssize_t n = sys::calls().write(fd_, wbuf_.data() + done, whole - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (err != 0 && start >= 0) {
    // A write that stored only part of the buffer (disk full, file-size
    // limit) leaves a piece of a record: cut the file back to the end of
    // the last whole record that reached it.
    const std::size_t lf = std::string_view(wbuf_.data(), done).rfind('\n');
    const off_t keep = start + static_cast<off_t>(lf == std::string_view::npos ? 0 : lf + 1);
    while (sys::calls().ftruncate(fd_, keep) != 0 && errno == EINTR) {
    }
    ::lseek(fd_, keep, SEEK_SET);
  }
  wbuf_.erase(0, whole);
  record_start_ = 0;
  return err;
}

// ---- Channel: input ---------------------------------------------------------

void Channel::begin_reading() {
  reading_mode_ = true;
  if (const int err = flush(); err != 0) write_failed(err);
}

int Channel::next_record() {
  record_.clear();
  record_has_lf_ = false;
  if (eof_) return 0;
  for (;;) {
    if (rpos_ < rbuf_.size()) {
      const char* start = rbuf_.data() + rpos_;
      const std::size_t avail = rbuf_.size() - rpos_;
      const void* nl = std::memchr(start, '\n', avail);
      const std::size_t len =
          nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : avail;
      grow(record_, len);
      record_.append(start, len);
      if (nl != nullptr) {
        rpos_ += len + 1;
        record_has_lf_ = true;
        return 0;
      }
    }
    grow(rbuf_, kReadBlock);
    rbuf_.resize(kReadBlock);
    rpos_ = 0;
    ssize_t n;
    do {
      n = sys::calls().read(fd_, rbuf_.data(), kReadBlock);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      rbuf_.clear();
      return n < 0 ? errno : 0;  // a read error is a failure, not the end
    }
    rbuf_.resize(static_cast<std::size_t>(n));
  }
}

void Channel::skip_record() {
  if (!record_has_lf_) eof_ = true;
  record_.clear();
}

// ---- ChannelTable -------------------------------------------------------

ChannelTable::ChannelTable() {
  prepare_process();
  connect_standard();
}

void ChannelTable::connect_standard() {
  const int units[3] = {kStderr, kStdin, kStdout};
  const int fds[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    Channel& ch = channels_[units[i]];
    ch = Channel{};
    ch.unit_ = units[i];
    ch.fd_ = fds[i];
    ch.is_std_ = true;
    ch.interactive_ = ::isatty(fds[i]) != 0;
    // A standard stream sent to a file is cut back like any file when a
    // write fails.
    struct stat st {};
    ch.regular_ = ::fstat(fds[i], &st) == 0 && S_ISREG(st.st_mode);
  }
}

int ChannelTable::flush(int unit) {
  Channel* ch = find(unit);
  return ch != nullptr ? ch->flush() : 0;
}

void ChannelTable::flush_or_fail(int unit) {
  Channel* ch = find(unit);
  if (ch == nullptr) return;
  if (const int err = ch->flush(); err != 0) ch->write_failed(err);
}

int ChannelTable::open(int unit, std::string_view name_text, std::string_view status, Exits exits) {
  const std::string name = trim_name(name_text);
  ReportInfo info;
  info.unit = unit;
  info.name = name;
  info.opening = true;
  if (unit < 0 || unit >= kChannels) return fail(kIllegalUnit, "open", info, exits);
  if (name.empty()) return fail(kNullFileName, "open", info, exits);

  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  Channel& ch = channels_[unit];
  if (ch.connected()) {
    if (exists && !ch.is_std_ && ch.dev_ == st.st_dev && ch.ino_ == st.st_ino) return 0;
    close(unit);
  }

  const char letter = status.empty() ? 'U' : static_cast<char>(status[0] & ~0x20);
  int write_denied = 0;
  int code = 0;
  const int fd = open_file(name, letter, exists ? &st : nullptr, write_denied, code);
  if (fd < 0) return fail(code, "open", info, exits);
  struct stat now {};
  if (sys::calls().fstat(fd, &now) != 0) {
    const int err = errno;
    (void)sys::calls().close(fd);
    return fail(err, "open", info, exits);
  }
  ch = Channel{};
  ch.unit_ = unit;
  ch.fd_ = fd;
  ch.name_ = name;
  ch.dev_ = now.st_dev;
  ch.ino_ = now.st_ino;
  ch.regular_ = S_ISREG(now.st_mode);
  ch.write_denied_ = write_denied;
  return 0;
}

CloseFailure ChannelTable::release(int unit) {
  CloseFailure failure;
  if (unit < 0 || unit >= kChannels) return failure;
  Channel& ch = channels_[unit];
  if (!ch.connected()) return failure;
  int err = ch.flush();
  if (!ch.is_std_) {
    // Everything after the last record written goes: a file that held ten
    // lines and received three holds exactly those three.
    if (ch.written_ && ch.regular_) {
      const off_t pos = ::lseek(ch.fd_, 0, SEEK_CUR);
      int cut = 0;
      while (pos >= 0 && (cut = sys::calls().ftruncate(ch.fd_, pos)) != 0 && errno == EINTR) {
      }
      if (cut != 0 && err == 0) err = errno;
    }
    // A file that was written must also close cleanly (a network file
    // system reports lost data here); an input's close cannot lose data.
    if (sys::calls().close(ch.fd_) != 0 && errno != EINTR && ch.written_ && err == 0) err = errno;
  }
  if (err != 0) {
    failure.code = err;
    failure.unit = unit;
    failure.name = std::move(ch.name_);
  }
  ch = Channel{};
  return failure;
}

CloseFailure ChannelTable::release_all() {
  // Every channel is released even when an earlier one failed; the first
  // failure is the one reported.
  CloseFailure first;
  for (int unit = 0; unit < kChannels; ++unit) {
    CloseFailure f = release(unit);
    if (f.code != 0 && first.code == 0) first = std::move(f);
  }
  return first;
}

void ChannelTable::close(int unit) {
  const CloseFailure f = release(unit);
  if (f.code != 0) close_failed(f);
}

void ChannelTable::close_all() {
  const CloseFailure f = release_all();
  if (f.code != 0) close_failed(f);
}

void ChannelTable::reset() {
  (void)release_all();
  connect_standard();
}

Channel& ChannelTable::ensure(int unit, bool reading, std::string_view layout) {
  if (unit < 0 || unit >= kChannels) {
    ReportInfo info;
    info.unit = unit;
    info.layout = layout;
    info.reading = reading;
    failure_report(kIllegalUnit, "startio", info);
  }
  Channel& ch = channels_[unit];
  if (!ch.connected()) {
    // A transfer on an unconnected channel goes to the file fort.<unit>.
    open(unit, "fort." + std::to_string(unit), "UNKNOWN", kNoExit);
  }
  return ch;
}

}  // namespace detail

// ---- Public entry points ----------------------------------------------------

int open(int unit, std::string_view name, std::string_view status, Exits exits) {
  try {
    return detail::ChannelTable::instance().open(unit, name, status, exits);
  } catch (const std::bad_alloc&) {
    detail::ReportInfo info;
    info.unit = unit;
    info.opening = true;
    detail::failure_report(kOutOfFreeSpace, "malloc failure", info);
  }
}

void flush(int unit) { detail::ChannelTable::instance().flush_or_fail(unit); }

void close(int unit) { detail::ChannelTable::instance().close(unit); }

void close_all() { detail::ChannelTable::instance().close_all(); }

void reset_channels() { detail::ChannelTable::instance().reset(); }

}  // namespace rec
