#include "session.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tcrecon_py {
namespace {

std::mutex& library_mutex() {
  static std::mutex m;
  return m;
}

void throw_ended(rec::Ending how) { throw Ended{how}; }

std::string make_scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tcrecon-py.XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch folder " + tmpl + ": " + std::strerror(errno));
  }
  return tmpl;
}

void remove_tree(const std::string& dir) {
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) ::unlink((dir + "/" + n).c_str());
  }
  ::rmdir(dir.c_str());
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

Session::Session() : lock_(library_mutex()), dir_(make_scratch()) {
  rec::reset_channels();
  previous_ = rec::set_ending_handler(throw_ended);
  // The failure report goes to the process's standard error by descriptor;
  // while the call runs, that descriptor points into the scratch folder.
  const int report = ::open(path("report").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (report >= 0) {
    ::fflush(stderr);
    saved_stderr_ = ::dup(2);
    ::dup2(report, 2);
    ::close(report);
  }
  // In a folder of our own these opens cannot meet an existing file; should
  // one fail all the same, the text simply stays on the standard stream.
  (void)rec::open(rec::kStdout, path("stdout"), "UNKNOWN", rec::kErrExit);
  (void)rec::open(rec::kStderr, path("stderr"), "UNKNOWN", rec::kErrExit);
}

Session::~Session() {
  if (!finished_) {
    try {
      finish(false);
    } catch (...) {  // nothing can be reported from here
    }
  }
  remove_tree(dir_);
}

std::string Session::path(const std::string& name) const { return dir_ + "/" + name; }

std::string Session::finish(bool failure) {
  finished_ = true;
  rec::reset_channels();
  rec::set_ending_handler(previous_);
  if (saved_stderr_ >= 0) {
    ::dup2(saved_stderr_, 2);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
  }
  std::string text = read_file(path("stdout")) + read_file(path("stderr"));
  const std::string report = read_file(path("report"));
  if (failure) {
    text += report;
  } else if (!report.empty()) {
    (void)!::write(2, report.data(), report.size());
  }
  return text;
}

}  // namespace tcrecon_py
