// What the channels do when a system call fails, with the calls replaced
// through the layer's seam: the exact bytes each file keeps and the one
// report. (The sweeps in tests/faults check the whole programs at every
// call; these show the details a sweep cannot.)
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "records/records.hpp"
#include "test_support.hpp"
#include "system_calls.hpp"

namespace {

namespace sys = rec::detail::sys;
using rec::testing::ScratchDir;
using rec::testing::slurp;
using rec::testing::spit;

using rec::testing::Ended;
using rec::testing::throw_ending;

// One planned fault: the first write (or read, or buffer growth) after
// arming fails as `mode` says.
enum class Mode { none, write_error, short_write, interrupted_write, read_error, no_memory };
Mode mode = Mode::none;
int writes = 0;

ssize_t faulty_write(int fd, const void* buf, std::size_t size) {
  ++writes;
  if (mode == Mode::write_error && writes == 1) {
    errno = EIO;
    return -1;
  }
  if (mode == Mode::interrupted_write && writes == 1) {
    errno = EINTR;
    return -1;
  }
  if (mode == Mode::short_write && writes <= 2) {
    if (writes == 1) return sys::os_calls().write(fd, buf, 7);
    errno = ENOSPC;
    return -1;
  }
  return sys::os_calls().write(fd, buf, size);
}

ssize_t faulty_read(int fd, void* buf, std::size_t size) {
  if (mode == Mode::read_error) {
    errno = EIO;
    return -1;
  }
  return sys::os_calls().read(fd, buf, size);
}

void faulty_growth(std::size_t bytes) {
  if (mode == Mode::no_memory && bytes > 1000) throw std::bad_alloc();
}

class SystemFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_handler_ = rec::set_ending_handler(throw_ending);
    sys::Calls calls = sys::os_calls();
    calls.write = faulty_write;
    calls.read = faulty_read;
    calls.allocating = faulty_growth;
    previous_calls_ = sys::replace(calls);
    mode = Mode::none;
    writes = 0;
  }
  void TearDown() override {
    sys::replace(previous_calls_);
    rec::set_ending_handler(previous_handler_);
  }
  // Runs `body`, expecting the failure end; returns the report.
  template <typename Body>
  std::string failure_of(Body body) {
    ::testing::internal::CaptureStderr();
    try {
      body();
      ADD_FAILURE() << "no failure";
    } catch (const Ended& e) {
      EXPECT_EQ(e.how, rec::Ending::failure);
    }
    return ::testing::internal::GetCapturedStderr();
  }
  ScratchDir dir_;
  rec::EndingHandler previous_handler_ = nullptr;
  sys::Calls previous_calls_{};
};

void three_records(int unit) {
  for (std::string_view r : {"aaaa", "bbbb", "cccc"}) rec::write(unit, "(A)", {r});
}

TEST_F(SystemFaults, FailedWriteAtTheEndKeepsWholeRecordsAndTheOtherFiles) {
  struct Case {
    Mode mode;
    const char* out;     // what out.txt keeps
    const char* report;  // first two lines, empty: no failure
  };
  const Case cases[] = {
      // Seven bytes stored, then the disk is full: cut back to "aaaa".
      {Mode::short_write, "aaaa\n", "close: No space left on device\napparent state: unit 20 named out.txt\n"},
      {Mode::write_error, "", "close: Input/output error\napparent state: unit 20 named out.txt\n"},
      {Mode::interrupted_write, "aaaa\nbbbb\ncccc\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    rec::reset_channels();
    spit("out.txt", "old line that must go\n");
    rec::open(20, "out.txt", "UNKNOWN");
    rec::open(21, "other.txt", "UNKNOWN");
    three_records(20);
    rec::write(21, "(A)", {"kept"});
    mode = c.mode;
    writes = 0;
    if (*c.report == '\0') {
      EXPECT_THROW(rec::stop(), Ended);
    } else {
      const std::string report = failure_of([] { rec::stop(); });
      EXPECT_EQ(report.substr(0, report.find('\n', report.find('\n') + 1) + 1), c.report);
      // One report, however many channels were closed after it.
      EXPECT_EQ(report.find("close:", 1), std::string::npos) << report;
    }
    mode = Mode::none;
    EXPECT_EQ(slurp("out.txt"), c.out);
    EXPECT_EQ(slurp("other.txt"), "kept\n");
  }
}

TEST_F(SystemFaults, FailedFlushDuringTheRunNamesItsFile) {
  rec::open(20, "out.txt", "UNKNOWN");
  mode = Mode::short_write;  // the first block is cut short, then the disk is full
  const std::string line(99, 'x');
  EXPECT_EQ(failure_of([&] {
              for (int k = 0; k < 1000; ++k) rec::write(20, "(A)", {line});
            }),
            "write: No space left on device\napparent state: unit 20 named out.txt\n"
            "lately writing sequential formatted external IO\n");
  EXPECT_EQ(slurp("out.txt"), "");  // seven bytes of the first record went, and were cut
}

// A flush asked for writes the whole records out at once, and one that
// fails is reported as a failed write of the program is.
TEST_F(SystemFaults, FlushWritesWholeRecordsNowAndReportsAFailure) {
  rec::open(20, "out.txt", "UNKNOWN");
  rec::write(20, "(A)", {"first"});
  rec::flush(20);
  EXPECT_EQ(slurp("out.txt"), "first\n");
  rec::flush(33);  // not connected: nothing to do
  rec::write(20, "(A)", {"second"});
  mode = Mode::short_write;
  EXPECT_EQ(failure_of([&] { rec::flush(20); }),
            "write: No space left on device\napparent state: unit 20 named out.txt\n"
            "lately writing sequential formatted external IO\n");
  EXPECT_EQ(slurp("out.txt"), "first\n");  // the piece of the second was cut
}

TEST_F(SystemFaults, ReadErrorIsAFailureNotTheEnd) {
  spit("in.txt", "12\n");
  rec::open(21, "in.txt", "OLD");
  mode = Mode::read_error;
  std::int32_t v = 0;
  // With an error exit the status is the system's error number.
  EXPECT_EQ(rec::read(21, "(I2)", {v}, rec::kErrEndExit), EIO);
  EXPECT_EQ(failure_of([&] { rec::read(21, "(I2)", {v}, rec::kEndExit); }),
            "read: Input/output error\napparent state: unit 21 named in.txt\nlast format: (I2)\n"
            "lately reading sequential formatted external IO\n");
}

TEST_F(SystemFaults, NoMemoryForARecordTakesTheFailurePath) {
  rec::open(21, "kept.txt", "UNKNOWN");
  rec::write(21, "(A)", {"kept"});
  rec::open(20, "long.txt", "UNKNOWN");
  rec::write(20, "(A)", {"whole"});
  mode = Mode::no_memory;
  const std::string big(5000, 'x');
  EXPECT_EQ(failure_of([&] { rec::write(20, "(A)", {big}); }),
            "malloc failure: out of free space\napparent state: unit 20 named long.txt\nlast format: (A)\n"
            "lately writing sequential formatted external IO\n");
  EXPECT_EQ(slurp("long.txt"), "whole\n");
  EXPECT_EQ(slurp("kept.txt"), "kept\n");
}

}  // namespace
