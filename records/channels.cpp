// The channel table: connecting channels to files, record buffers, closing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "channel.hpp"
#include "failure.hpp"

namespace rec {
namespace detail {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::size_t kReadBlock = 1 << 16;

// Writes all of `data` to `fd`; returns 0 or an errno value.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::string trim_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace

// ---- Channel: output --------------------------------------------------------

void Channel::begin_record() {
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
}

void Channel::place(std::size_t column, std::string_view chars) {
  const std::size_t at = record_start_ + column;
  if (at > wbuf_.size()) wbuf_.append(at - wbuf_.size(), ' ');
  const std::size_t overlap = std::min(chars.size(), wbuf_.size() - at);
  if (overlap > 0) wbuf_.replace(at, overlap, chars.data(), overlap);
  wbuf_.append(chars.data() + overlap, chars.size() - overlap);
}

void Channel::append(std::string_view chars) { wbuf_.append(chars); }

void Channel::discard_record() { wbuf_.resize(record_start_); }

void Channel::end_record() {
  wbuf_.push_back('\n');
  written_ = true;
  if (wbuf_.size() >= kFlushAt || fd_ == 2 || (is_std_ && ::isatty(fd_))) {
    if (const int err = flush(); err != 0) {
      ReportInfo info;
      info.unit = -1;
      failure_report(err, "write", info);
    }
  }
  record_start_ = wbuf_.size();
}

int Channel::flush() {
  if (wbuf_.empty() || fd_ < 0) return 0;
  const int err = write_all(fd_, wbuf_.data(), wbuf_.size());
  wbuf_.clear();
  record_start_ = 0;
  return err;
}

// ---- Channel: input ---------------------------------------------------------

void Channel::begin_reading() {
  reading_mode_ = true;
  flush();
}

void Channel::next_record() {
  record_.clear();
  record_has_lf_ = false;
  if (eof_) return;
  for (;;) {
    if (rpos_ < rbuf_.size()) {
      const char* start = rbuf_.data() + rpos_;
      const std::size_t avail = rbuf_.size() - rpos_;
      const void* nl = std::memchr(start, '\n', avail);
      if (nl != nullptr) {
        const auto len = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
        record_.append(start, len);
        rpos_ += len + 1;
        record_has_lf_ = true;
        return;
      }
      record_.append(start, avail);
    }
    rbuf_.resize(kReadBlock);
    rpos_ = 0;
    ssize_t n;
    do {
      n = ::read(fd_, rbuf_.data(), kReadBlock);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {  // end of data (a read error ends the data too)
      rbuf_.clear();
      return;
    }
    rbuf_.resize(static_cast<std::size_t>(n));
  }
}

void Channel::skip_record() {
  if (!record_has_lf_) eof_ = true;
  record_.clear();
}

// ---- ChannelTable -------------------------------------------------------

ChannelTable& ChannelTable::instance() {
  static ChannelTable table;
  return table;
}

ChannelTable::ChannelTable() { connect_standard(); }

void ChannelTable::connect_standard() {
  const int units[3] = {kStderr, kStdin, kStdout};
  const int fds[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    Channel& ch = channels_[units[i]];
    ch = Channel{};
    ch.unit_ = units[i];
    ch.fd_ = fds[i];
    ch.is_std_ = true;
  }
}

Channel* ChannelTable::find(int unit) {
  if (unit < 0 || unit >= kChannels) return nullptr;
  Channel& ch = channels_[unit];
  return ch.connected() ? &ch : nullptr;
}

int ChannelTable::flush(int unit) {
  Channel* ch = find(unit);
  return ch != nullptr ? ch->flush() : 0;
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
  int fd = -1;
  if (letter == 'N') {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno == EEXIST ? kNewFileExists : errno, "open", info, exits);
  } else {
    const int create = letter == 'O' ? 0 : O_CREAT;
    fd = ::open(name.c_str(), O_RDWR | create | O_CLOEXEC, 0666);
    // An input file we may only read is still an input file.
    if (fd < 0 && (errno == EACCES || errno == EROFS) && exists) {
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return fail(errno, "open", info, exits);
  }
  struct stat now {};
  ::fstat(fd, &now);
  ch = Channel{};
  ch.unit_ = unit;
  ch.fd_ = fd;
  ch.name_ = name;
  ch.dev_ = now.st_dev;
  ch.ino_ = now.st_ino;
  ch.regular_ = S_ISREG(now.st_mode);
  return 0;
}

void ChannelTable::close(int unit) {
  if (unit < 0 || unit >= kChannels) return;
  Channel& ch = channels_[unit];
  if (!ch.connected()) return;
  const int err = ch.flush();
  if (!ch.is_std_) {
    // Everything after the last record written goes: a file that held ten
    // lines and received three holds exactly those three.
    if (ch.written_ && ch.regular_) {
      const off_t pos = ::lseek(ch.fd_, 0, SEEK_CUR);
      if (pos >= 0) (void)::ftruncate(ch.fd_, pos);
    }
    ::close(ch.fd_);
  }
  const std::string name = ch.name_;
  ch = Channel{};
  if (err != 0) {
    ReportInfo info;
    info.unit = unit;
    info.name = name;
    failure_report(err, "close", info);
  }
}

void ChannelTable::close_all() {
  for (int unit = 0; unit < kChannels; ++unit) close(unit);
}

void ChannelTable::reset() {
  close_all();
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
  return detail::ChannelTable::instance().open(unit, name, status, exits);
}

void close(int unit) { detail::ChannelTable::instance().close(unit); }

void close_all() { detail::ChannelTable::instance().close_all(); }

void reset_channels() { detail::ChannelTable::instance().reset(); }

}  // namespace rec
