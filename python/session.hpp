// One guarded call into the libraries from Python.
//
// The libraries are single-instance (shared tables, one channel table) and
// end the process on a fatal condition. A Session makes one call safe to run
// inside an interpreter:
//  * it holds the one lock of the module for the whole call;
//  * it starts from the state of program start: standard channels only, and
//    the caller resets the tables of the library it calls;
//  * it turns a program end into a C++ exception (Ended) through the record
//    layer's ending handler, so no failure ends the interpreter;
//  * it collects what the libraries write on standard output and standard
//    error (channels 6 and 0, and the failure report, which the record layer
//    writes straight to the process's standard error) in a scratch folder,
//    so the text can become the message of a Python exception.
// Open a Session only with the Python lock released: the call may take long
// and must not hold up other Python threads.
#pragma once

#include <mutex>
#include <string>

#include "records/records.hpp"

namespace tcrecon_py {

// A program end inside the call: the record layer has closed every channel.
struct Ended {
  rec::Ending how;
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A file name in the call's scratch folder.
  std::string path(const std::string& name) const;

  // Ends the capture (closes every channel, gives standard error back) and
  // returns what the libraries wrote on channels 6 and 0, standard output
  // first, and after a `failure` end the failure report. Without one, what
  // reached the process's standard error meanwhile (another thread's output,
  // say) is passed on to it.
  std::string finish(bool failure);

 private:
  std::unique_lock<std::mutex> lock_;
  std::string dir_;
  int saved_stderr_ = -1;
  rec::EndingHandler previous_ = nullptr;
  bool finished_ = false;
};

// The whole of a text file ("" when it cannot be read).
std::string read_file(const std::string& path);
// Writes `text` to a new file; false when it cannot.
bool write_file(const std::string& path, const std::string& text);

}  // namespace tcrecon_py
