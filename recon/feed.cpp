// A day's reconnaissance traffic (see recon/feed.hpp): product framing,
// the choice of decoder, isolation of one message from the next, and the
// writers of the fix lines and the CSV tables.
#include "recon/feed.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "message_input.hpp"
#include "products.hpp"
#include "records/records.hpp"
#include "recon/recon.hpp"
#include "text_fields.hpp"

namespace recon {

namespace detail {

std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    if (k > start) out.push_back(line.substr(start, k - start));
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

}  // namespace detail

namespace {

using detail::MessageEnd;

// ---- Ending a message instead of the program ------------------------------

// The record layer ends the program on a failure (and the vortex decoder at
// the end of its input); while a message is decoded that end is turned into
// this exception, caught at the message.
struct EndOfRun {
  rec::Ending how;
};
[[noreturn]] void throw_end(rec::Ending how) { throw EndOfRun{how}; }

// Collects what is written on descriptor 2 (the failure reports) into a
// scratch file for the duration of a decode.
class ReportCapture {
 public:
  explicit ReportCapture(bool on) {
    if (!on) return;
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    saved_ = ::dup(2);
    if (saved_ < 0 || ::dup2(::fileno(file_), 2) < 0) {
      if (saved_ >= 0) ::close(saved_);
      saved_ = -1;
      std::fclose(file_);
      file_ = nullptr;
    }
  }
  ~ReportCapture() {
    if (file_ == nullptr) return;
    ::dup2(saved_, 2);
    ::close(saved_);
    std::fclose(file_);
  }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  // Standard error as the process had it, until recapture(): a report
  // written meanwhile is no message's.
  void release() {
    if (file_ != nullptr) ::dup2(saved_, 2);
  }
  void recapture() {
    if (file_ != nullptr) ::dup2(::fileno(file_), 2);
  }

  // Where a report written from now on would start. While messages run,
  // only a failure report writes to standard error, and it ends its
  // message: the end of the file moves only then, and since() learns the
  // new end as it reads the report, so no system call is needed per
  // message.
  off_t mark() const { return end_; }

  // What was written since `from`, as one line.
  std::string since(off_t from) {
    if (file_ == nullptr) return "failure report of the record layer (on standard error)";
    std::string text;
    char buf[512];
    off_t at = from;
    for (;;) {
      const ssize_t n = ::pread(::fileno(file_), buf, sizeof buf, at);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    end_ = at;
    std::string line;
    for (const char c : text) {
      if (c == '\n') {
        if (!line.empty() && line.back() != ' ') line += "; ";
      } else {
        line += c;
      }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
    return line.empty() ? std::string("failure report of the record layer") : line;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  off_t end_ = 0;  // the capture file starts empty
};

// ---- Input -----------------------------------------------------------------

// The text split at line-feeds; a last line without one counts when it is
// not empty. In `clean` mode the control characters of raw transmissions
// (carriage return, start and end of text, NUL) are dropped, and the lines
// are copies; otherwise they are views into `text`, which must outlive them.
struct Lines {
  std::vector<std::string> text;
  std::vector<std::string_view> views;
};
Lines split_lines(std::string_view text, bool clean) {
  Lines out;
  // Room for every line at once, rather than copies at each doubling.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (clean) {
    out.text.reserve(lines);
  } else {
    out.views.reserve(lines);
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    if (clean) {
      std::string line(text.substr(start, end - start));
      std::erase_if(line, [](char c) { return c == '\r' || c == '\x01' || c == '\x03' || c == '\0'; });
      out.text.push_back(std::move(line));
    } else {
      out.views.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  if (clean) out.views.assign(out.text.begin(), out.text.end());
  return out;
}

// ---- Products ----------------------------------------------------------------

enum class Product { drop, recco, vdm, vortex, hdob, unknown };

// "TTAAii CCCC YYGGgg" with an optional BBB group, leading blanks allowed
// (and, as the bulletin decoders allow, two blanks before the date-time).
bool is_product_heading(std::string_view line) {
  const std::string_view t = detail::trim(line);
  if (t.size() < 18 || !detail::is_heading(t)) return false;
  const std::size_t end = t[12] == ' ' ? 19 : 18;
  if (t.size() == end) return true;
  if (t.size() < end || t[end] != ' ') return false;
  const std::string_view bbb = detail::trim(t.substr(end));
  if (bbb.empty()) return true;
  if (bbb.size() != 3) return false;
  for (const char c : bbb) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

Product product_of(std::string_view heading) {
  const std::string_view tt = heading.substr(0, 2), aa = heading.substr(2, 2), ii = heading.substr(4, 2);
  if (aa != "NT" && aa != "PN" && aa != "PA") return Product::unknown;
  if (tt == "UZ" && ii == "13") return Product::drop;
  if (tt != "UR") return Product::unknown;
  if (ii == "10" || ii == "11") return Product::recco;
  if (ii == "12") return Product::vdm;
  if (ii == "14") return Product::vortex;
  if (ii == "15") return Product::hdob;
  return Product::unknown;
}

// "REPNT2", "AHONT1": the product id line some feeds put after the heading.
bool is_product_id(std::string_view line) {
  const std::string_view t = detail::trim(line);
  if (t.size() != 6) return false;
  const std::string_view aa = t.substr(3, 2);
  if (aa != "NT" && aa != "PN" && aa != "PA") return false;
  if (t.substr(0, 3) == "REP") return (t[5] >= '0' && t[5] <= '9') || t[5] == 'S';
  return t.substr(0, 3) == "AHO" && t[5] == '1';
}

// "000", "244": the transmission sequence number on a line of its own.
bool is_sequence(std::string_view line) {
  const std::string_view t = detail::trim(line);
  return t.size() == 3 && t.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_terminator(std::string_view line) {
  const std::string_view t = detail::trim(line);
  return t == "$$" || t == ";" || t == "NNNN";
}

struct ProductText {
  std::size_t line = 0;  // of the heading, from 1
  std::string heading;   // without leading or trailing blanks
  Product kind = Product::unknown;
  std::vector<std::string_view> lines;  // heading first, up to the end line
};

// Splits a feed into products: each begins at a heading (a sequence-number
// line before it is framing only) and ends before the next heading; lines
// after an end line ("$$", ";", "NNNN") are not part of it.
std::vector<ProductText> split_products(const Lines& in) {
  std::vector<ProductText> out;
  bool ended = false;
  for (std::size_t k = 0; k < in.views.size(); ++k) {
    const std::string_view l = in.views[k];
    if (is_product_heading(l)) {
      // The sequence number just before a heading belongs to the new product.
      if (!out.empty() && !ended && out.back().lines.size() > 1 && is_sequence(out.back().lines.back())) {
        out.back().lines.pop_back();
      }
      ProductText p;
      p.line = k + 1;
      p.heading = std::string(detail::trim(l));
      p.kind = product_of(p.heading);
      out.push_back(std::move(p));
      out.back().lines.push_back(detail::trim(l));
      ended = false;
      if (k + 1 < in.views.size() && is_product_id(in.views[k + 1])) ++k;
      continue;
    }
    if (out.empty() || ended) continue;
    if (is_terminator(l)) {
      ended = true;
      continue;
    }
    out.back().lines.push_back(l);
  }
  return out;
}

// ---- Running messages --------------------------------------------------------

class Runner {
 public:
  Runner(const FeedOptions& options, FeedResult& result)
      : options_(options), result_(result), capture_(options.capture_reports) {}

  // Runs `decode` as one message; its level records are kept only when it
  // ends well.
  MessageEnd run(std::size_t line, std::string_view start, const std::function<void()>& decode) {
    const std::string heading(start);  // the decoder reuses the line buffer
    // The records go straight to the results and are taken back when the
    // message fails.
    const std::size_t kept = result_.levels.size();
    LevelRecords* const saved_sink = detail::record_sink();
    detail::record_sink() = &result_.levels;
    const rec::EndingHandler saved_handler = rec::set_ending_handler(&throw_end);
    const off_t mark = capture_.mark();
    MessageEnd end = MessageEnd::decoded;
    std::string reason;
    try {
      decode();
    } catch (const EndOfRun& e) {
      if (e.how == rec::Ending::plain_stop) {
        end = MessageEnd::input_ended;  // the vortex decoder at the end of its input
      } else {
        end = MessageEnd::failed;
        reason = capture_.since(mark);
      }
    } catch (const detail::DecodeError& e) {
      end = MessageEnd::failed;
      reason = e.reason;
    }
    rec::set_ending_handler(saved_handler);
    detail::record_sink() = saved_sink;
    if (end == MessageEnd::failed) {
      result_.levels.truncate(kept);
      skip(line, heading, reason);
    } else {
      ++result_.messages;
      if (options_.level_sink && result_.levels.bytes() >= options_.level_batch) hand_over_levels();
    }
    return end;
  }

  // The level records so far, to the caller's sink, between messages.
  void hand_over_levels() {
    if (!options_.level_sink || result_.levels.empty()) return;
    capture_.release();
    options_.level_sink(result_.levels);
    capture_.recapture();
    result_.levels.truncate(0);
  }

  void skip(std::size_t line, std::string_view heading, std::string reason) {
    result_.skipped.push_back({line, std::string(detail::trim(heading)), std::move(reason)});
  }

  // Dropsonde, RECCO or vortex messages in `lines` with the classic loop.
  // Returns the number of messages met.
  std::size_t classic(MessageKind kind, const std::vector<std::string_view>& lines, std::size_t first_line) {
    std::size_t met = 0;
    const detail::MessageGuard guard = [&](std::size_t at, std::string_view start,
                                           const std::function<void()>& decode) {
      ++met;
      return run(first_line + at - 1, start, decode);
    };
    const detail::MessageScope scope(&lines, 0, nullptr);
    const std::int32_t unit = rec::kStdout;  // not written to: the records go to the sink
    detail::decode_loop(kind, unit, options_.year, options_.month, options_.reference_day,
                        options_.platform, &guard);
    return met;
  }

  void hdob(const ProductText& p) {
    run(p.line, p.heading, [&] { detail::decode_hdob(p.lines, result_.hdob, result_.levels); });
  }

  void vdm(const ProductText& p) {
    run(p.line, p.heading, [&] {
      result_.fixes.push_back(detail::decode_vdm(p.lines, four_digit_year(p), options_.month,
                                                 options_.reference_day));
    });
  }

  void product(const ProductText& p) {
    switch (p.kind) {
      case Product::hdob: hdob(p); return;
      case Product::vdm: vdm(p); return;
      case Product::unknown: skip(p.line, p.heading, "unknown product " + p.heading.substr(0, 6)); return;
      case Product::drop:
        if (classic(MessageKind::drop, p.lines, p.line) == 0) skip(p.line, p.heading, "no TEMP DROP part A (XXAA) line");
        return;
      case Product::recco: classic(MessageKind::recco, p.lines, p.line); return;
      case Product::vortex: classic(MessageKind::vortex, p.lines, p.line); return;
    }
  }

 private:
  // The run's two-digit year in full: the storm id's year when it ends in
  // those digits, else the century nearer the present (00-49 are 2000s).
  int four_digit_year(const ProductText& p) const {
    for (const std::string_view l : p.lines) {
      const std::vector<std::string_view> t = detail::tokens(l);
      if (t.size() >= 4 && t[0] == "VORTEX" && t.back().size() == 8) {
        const std::string_view y = t.back().substr(4);
        if (y.find_first_not_of("0123456789") == std::string_view::npos) {
          const int v = std::stoi(std::string(y));
          if (v % 100 == options_.year) return v;
        }
      }
    }
    return options_.year + (options_.year < 50 ? 2000 : 1900);
  }

  const FeedOptions& options_;
  FeedResult& result_;
  ReportCapture capture_;
};

}  // namespace

FeedResult decode_feed(std::string_view text, FeedKind kind, const FeedOptions& options) {
  FeedResult result;
  Runner runner(options, result);
  switch (kind) {
    case FeedKind::drop:
    case FeedKind::recco:
    case FeedKind::vortex: {
      // The classic modes read the file as it is, line by line.
      const Lines in = split_lines(text, false);
      const MessageKind mk = kind == FeedKind::drop    ? MessageKind::drop
                             : kind == FeedKind::recco ? MessageKind::recco
                                                       : MessageKind::vortex;
      runner.classic(mk, in.views, 1);
      break;
    }
    case FeedKind::hdob:
    case FeedKind::vdm:
    case FeedKind::feed: {
      const Lines in = split_lines(text, true);
      for (const ProductText& p : split_products(in)) {
        if (kind == FeedKind::feed) {
          runner.product(p);
        } else if (kind == FeedKind::hdob && p.kind == Product::hdob) {
          runner.hdob(p);
        } else if (kind == FeedKind::vdm && p.kind == Product::vdm) {
          runner.vdm(p);
        }
      }
      break;
    }
  }
  runner.hand_over_levels();
  return result;
}

}  // namespace recon
