// splinefilter [OPTIONS] --cutoff LENGTH [FILE]
//
// Low-pass filters a series along one axis (flight-level wind or
// temperature against distance along a leg, say) with the spline package:
// reads `position value [weight]` rows (or `position value1 value2
// [weight]` with --components 2), runs one filtered analysis and writes the
// analysed value and derivative at every node, or at the positions of
// --at FILE, as text columns under a header line.
//
// The table goes to standard output. The package's own records (the grid
// summary, rejected points, its fatal messages) go to standard error as the
// package writes them; a fatal stop of the package ends this program with
// status 1, bad input or arguments with status 2.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "records/records.hpp"
#include "spline/filter.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: splinefilter --cutoff LENGTH [--components 1|2] [--left KIND[:LENGTH]] "
    "[--right KIND[:LENGTH]] [--grid FIRST,LAST,NODES | --ratio MIN] [--show-grid] [--at FILE] [FILE]";

constexpr std::string_view kHelp = R"(
Filters a series along one axis with the spline analysis: a cubic B-spline
fit with a smoothness constraint that acts as a low-pass filter of the given
cutoff wavelength. A wave of wavelength W comes back with about
1/(1 + (LENGTH/W)^6) of its amplitude: half at the cutoff, nearly all of a
wave three times longer, almost nothing of one three times shorter.

Reads FILE (standard input when FILE is absent or "-"): one observation per
line, whitespace-separated, "position value [weight]", or with
--components 2 "position value1 value2 [weight]". Lines starting with "#"
and blank lines are skipped. -999 marks a missing position or value; such a
row is left out. A weight (default 1) above 1 counts as 1, 0 leaves the row
out. Positions may be in any length unit (nautical miles, km ...); every
length option below is in the same unit.

Writes to standard output a header line and one row per node of the grid
(or per position of --at FILE): position, then value and derivative (per
position unit) of each component. Positions outside the grid get -999.
The analysis package's own messages go to standard error.

Options:
  --cutoff LENGTH        filter cutoff (half-response) wavelength, position
                         units; required
  --components 1|2       value columns per row (default 1)
  --left KIND[:LENGTH]   condition at the first node (default natural)
  --right KIND[:LENGTH]  condition at the last node (default natural)
                         KIND (n: outward normal, L: LENGTH, position units,
                         default the cutoff wavelength):
                           zero         value zero
                           flat         first derivative zero
                           natural      second derivative zero (keeps lines)
                           decay        f + (L/2pi) df/dn = 0
                           wave         f + (L/2pi)^2 d2f/dn2 = 0
                           slope-decay  df/dn + (L/2pi) d2f/dn2 = 0
                         or the codes 0, 1, 2, 10, 20, 21
  --grid FIRST,LAST,NODES
                         NODES evenly spaced nodes (5 to 240) from FIRST to
                         LAST (position units); the cutoff must span 2 to 15
                         node spacings. Without it the grid is chosen from the
                         extent of the usable rows
  --ratio MIN            least cutoff / node spacing the grid chooser accepts
                         (default 2, at most 15)
  --show-grid            the grid chooser reports its grid on standard error
  --at FILE              evaluate at the positions in the first column of FILE
                         (same comment and -999 rules) instead of the nodes
  --help                 this text
  --version              the version

Exit status: 0 done; 1 the analysis refused the data or stopped (its message
is on standard error); 2 bad arguments or input.
The README has more, with an example.
)";

// Main passes each argument to cli::standard_option before its own option checks; when that call
// returns a status, main returns it at once, without finish.
constexpr cli::CommandLine kCommandLine{"splinefilter", kUsage, kHelp, false};

// ---- Messages ---------------------------------------------------------------

void error_line(const std::string& text) { rec::write(rec::kStderr, "(a)", {text}); }

// Every channel is closed before std::exit, so records the records layer still holds reach their
// stream or file; std::exit does not destroy main's local objects.
[[noreturn]] void finish(int status) {
  rec::close_all();
  std::exit(status);
}

[[noreturn]] void usage_error(const std::string& why) {
  // An empty reason prints the usage line alone; the exit status is 2 either way.
  if (!why.empty()) error_line("splinefilter: " + why);
  error_line(std::string(kUsage));
  finish(2);
}

// ---- Numbers ----------------------------------------------------------------

std::optional<float> parse_float(std::string_view s) {
  float v = 0;
  // std::from_chars accepts neither leading whitespace nor a leading '+'. The end check rejects
  // trailing text, so "1.5x" and "" give nullopt, and an out-of-range value fails through ec.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars does parse "inf" and "nan", so isfinite is what keeps them out of every length and
  // every data column.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> parse_int(std::string_view s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Same whole-string rule as parse_float; a value outside int's range comes back as
  // result_out_of_range and is rejected.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// ---- Input --------------------------------------------------------------------

struct Field {
  // A view into the caller's line buffer, valid only until read_rows reads the next line.
  std::string_view text;
  // The byte offset of the field's first character plus one, used only in error messages.
  std::size_t column;  // from 1
};

// Space, tab and carriage return all separate fields, so CRLF files split cleanly; "  1.0\t2"
// gives "1.0" at column 3 and "2" at column 7. No field is ever empty.
std::vector<Field> split_fields(std::string_view line) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    fields.push_back({line.substr(start, i - start), start + 1});
  }
  return fields;
}

[[noreturn]] void bad_input(const std::string& name, std::size_t line, std::size_t column,
                            const std::string& why) {
  // Reports the file name, the 1-based line and column, and the reason, then exits with status 2;
  // the rows read so far are discarded.
  error_line("splinefilter: " + name + ": line " + std::to_string(line) + ", column " +
             std::to_string(column) + ": " + why);
  finish(2);
}

// Calls row(fields, line number) for every line that is not blank or a
// comment.
template <typename Row>
void read_rows(const std::string& name, Row row) {
  std::ifstream file;
  // The name "-" reads standard input; every other name is opened as a file.
  std::istream* in = &std::cin;
  if (name != "-") {
    file.open(name);
    if (!file) {
      error_line("splinefilter: cannot open " + name + ": " + std::strerror(errno));
      finish(2);
    }
    in = &file;
  }
  std::string text;
  std::size_t number = 0;
  // number counts every line read, skipped ones included, so the line numbers in bad_input
  // messages match the file.
  while (std::getline(*in, text)) {
    ++number;
    const std::vector<Field> fields = split_fields(text);
    // Fields are never empty, so front().text.front() is always valid. A line whose first field
    // starts with '#' is skipped even when it is indented.
    if (fields.empty() || fields.front().text.front() == '#') continue;
    // row gets the fields while text is unchanged; it may exit through bad_input and never return.
    row(fields, number);
  }
}

float number_field(const std::string& name, std::size_t line, const Field& f) {
  // Any finite number passes, -999 included; this file drops no row for -999.
  const auto v = parse_float(f.text);
  if (!v) bad_input(name, line, f.column, "not a number: \"" + std::string(f.text) + "\"");
  return *v;
}

// Parallel vectors with one entry per accepted row: positions[i], columns[k][i] for component k+1,
// and weights[i].
struct Observations {
  std::vector<float> positions;
  std::vector<std::vector<float>> columns;  // one per component
  std::vector<float> weights;
};

Observations read_series(const std::string& name, int components) {
  Observations obs;
  obs.columns.resize(static_cast<std::size_t>(components));
  // The position plus one value per component must be present, and one more field is taken as the
  // weight. With two components: 3 fields gets weight 1, 4 fields reads the weight from the
  // fourth, 5 fields is an error at the fifth.
  const std::size_t least = static_cast<std::size_t>(components) + 1;
  const std::string shape = components == 1 ? "position value [weight]" : "position value1 value2 [weight]";
  read_rows(name, [&](const std::vector<Field>& f, std::size_t line) {
    if (f.size() < least) {
      // The column just past the end of the last field, where the first missing field would begin.
      // f is never empty here.
      const std::size_t column = f.back().column + f.back().text.size();
      bad_input(name, line, column, "expected " + shape + ", found " + std::to_string(f.size()) +
                                        (f.size() == 1 ? " field" : " fields"));
    }
    if (f.size() > least + 1) {
      bad_input(name, line, f[least + 1].column, "expected " + shape + ", found more fields");
    }
    obs.positions.push_back(number_field(name, line, f[0]));
    for (std::size_t k = 0; k < static_cast<std::size_t>(components); ++k) {
      obs.columns[k].push_back(number_field(name, line, f[k + 1]));
    }
    // The weight is stored as written; no capping above 1 and no dropping of zero weights happens
    // here.
    obs.weights.push_back(f.size() > least ? number_field(name, line, f[least]) : 1.0f);
  });
  return obs;
}

std::vector<float> read_positions(const std::string& name) {
  std::vector<float> at;
  read_rows(name, [&](const std::vector<Field>& f, std::size_t line) {
    // Only the first field counts; any further fields on a line are ignored.
    at.push_back(number_field(name, line, f[0]));
  });
  return at;
}

// ---- The package's records ----------------------------------------------------
//
// The package writes its records on channel 6. While it runs, channel 6 goes
// to a scratch file, which is copied to standard error afterwards, so that
// standard output holds the table only; a fatal stop of the package reaches
// the ending handler, which copies the records and ends with status 1.

std::string g_scratch;

void copy_scratch_to_stderr() {
  // An empty g_scratch means nothing is captured, so the second call (from release or from
  // on_ending) does nothing.
  if (g_scratch.empty()) return;
  std::ifstream in(g_scratch);
  std::string line;
  while (std::getline(in, line)) error_line(line);
  ::unlink(g_scratch.c_str());
  g_scratch.clear();
}

void on_ending(rec::Ending how) {
  copy_scratch_to_stderr();
  // A plain stop of the package ends here with status 1, after its records have been copied. Any
  // other ending returns to the records layer once the channels are closed.
  if (how == rec::Ending::plain_stop) finish(1);
  rec::close_all();  // a failure report: the abort follows
}

void capture_package_records() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkstemp replaces the six X's in place, which needs the
  // writable buffer that path.data() gives.
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/splinefilter.XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error_line("splinefilter: cannot create a scratch file in " + path + ": " + std::strerror(errno));
    finish(1);
  }
  ::close(fd);
  g_scratch = path;
  // The handler is installed before channel 6 is redirected, so any stop after the redirect copies
  // the scratch file and removes it.
  rec::set_ending_handler(on_ending);
  rec::open(rec::kStdout, g_scratch, "OLD");
}

void release_package_records() {
  // Channel 6 has to be back on standard output before write_table writes through kStdout.
  // Removing the handler means a later stop no longer copies or forces status 1.
  rec::reset_channels();  // channel 6 back on standard output
  rec::set_ending_handler(nullptr);
  copy_scratch_to_stderr();
}

// ---- Output -------------------------------------------------------------------

std::string number_text(float v) {
  char buf[32];
  // A width of 14 matches each 14-character header field, and 7 significant digits is about float
  // precision; -999 prints as "-999" right-aligned.
  std::snprintf(buf, sizeof buf, "%14.7g", static_cast<double>(v));
  return buf;
}

// Writes the header, then one row per point: the position, then value and derivative for each
// component, in the order the filter returned them.
void write_table(const spline::FilterResult& r) {
  std::string header = "      position";
  if (r.components == 1) {
    header += "         value    derivative";
  } else {
    header += "        value1   derivative1        value2   derivative2";
  }
  rec::write(rec::kStdout, "(a)", {header});
  for (const spline::FilterPoint& p : r.points) {
    std::string row = number_text(p.position);
    for (std::size_t k = 0; k < static_cast<std::size_t>(r.components); ++k) {
      row += number_text(p.value[k]);
      row += number_text(p.derivative[k]);
    }
    rec::write(rec::kStdout, "(a)", {row});
  }
}

// ---- Arguments ----------------------------------------------------------------

spline::Boundary parse_boundary(std::string_view option, std::string_view text) {
  spline::Boundary b;
  const std::size_t colon = text.find(':');
  // Without a colon, npos keeps the whole text as the name and b.length keeps its default. "flat:"
  // gives an empty length, which parse_float rejects.
  const std::string_view name = text.substr(0, colon);
  const auto kind = spline::boundary_kind(name);
  if (!kind) {
    usage_error(std::string(option) + ": unknown boundary condition \"" + std::string(name) + "\" (" +
                spline::boundary_names() + ")");
  }
  b.kind = *kind;
  if (colon != std::string_view::npos) {
    const auto length = parse_float(text.substr(colon + 1));
    if (!length || *length <= 0) usage_error(std::string(option) + ": the length must be a positive number");
    b.length = *length;
  }
  return b;
}

spline::Grid parse_grid(std::string_view text) {
  spline::Grid g;
  const std::size_t c1 = text.find(',');
  // Both commas must be present: "0,10" is refused. In "0,10,5,7" the NODES text is "5,7", which
  // parse_int rejects.
  const std::size_t c2 = c1 == std::string_view::npos ? c1 : text.find(',', c1 + 1);
  if (c2 == std::string_view::npos) usage_error("--grid: expected FIRST,LAST,NODES");
  const auto first = parse_float(text.substr(0, c1));
  const auto last = parse_float(text.substr(c1 + 1, c2 - c1 - 1));
  const auto nodes = parse_int(text.substr(c2 + 1));
  if (!first || !last || !nodes) usage_error("--grid: expected FIRST,LAST,NODES");
  if (!(*last > *first)) usage_error("--grid: LAST must be greater than FIRST");
  if (*nodes < 5 || *nodes > 240) usage_error("--grid: NODES must lie between 5 and 240");
  g.first = *first;
  g.last = *last;
  // The grid is stored as intervals: "0,100,101" gives 100 intervals of length 1. The
  // cutoff-to-spacing range in the help text is not checked here.
  g.intervals = *nodes - 1;
  return g;
}

}  // namespace

// Arguments are parsed, then all input is read, so input errors exit with 2 before the package
// runs. Only the filter call runs with channel 6 captured.
int main(int argc, char** argv) {
  spline::FilterSettings settings;
  std::optional<float> cutoff;
  int components = 1;
  std::optional<std::string> input;
  std::optional<std::string> at_file;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (const auto status = cli::standard_option(kCommandLine, arg)) return *status;
    if (arg == "--show-grid") {
      settings.report_grid = true;
      continue;
    }
    // "-" and any argument not starting with '-' (the empty string included) name the input file.
    if (arg == "-" || arg.substr(0, 1) != "-") {
      if (input) usage_error("more than one input file");
      input = std::string(arg);
      continue;
    }
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // The split is at the first '='. "--show-grid=1" fails the exact test above and ends as an
    // unknown option.
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool known = name == "--cutoff" || name == "--components" || name == "--left" ||
                       name == "--right" || name == "--grid" || name == "--ratio" || name == "--at";
    if (!known) usage_error("unknown option " + std::string(arg));
    // The separate form takes the next argument as it is, even when it starts with '-', so "--grid
    // -10,10,21" works. When an option is repeated, the last one wins.
    if (!value) {
      if (i + 1 >= argc) usage_error(std::string(name) + " needs a value");
      value = argv[++i];
    }
    if (name == "--cutoff") {
      cutoff = parse_float(*value);
      if (!cutoff || *cutoff <= 0) usage_error("--cutoff: the wavelength must be a positive number");
    } else if (name == "--components") {
      const auto k = parse_int(*value);
      if (!k || *k < 1 || *k > 2) usage_error("--components: 1 or 2");
      components = *k;
    } else if (name == "--left") {
      settings.lower = parse_boundary(name, *value);
    } else if (name == "--right") {
      settings.upper = parse_boundary(name, *value);
    } else if (name == "--grid") {
      settings.grid = parse_grid(*value);
    } else if (name == "--ratio") {
      const auto r = parse_float(*value);
      if (!r || *r <= 0 || *r > 15) usage_error("--ratio: a number above 0, at most 15");
      settings.min_ratio = *r;
    } else {
      // Only --at reaches this branch, because of the known-option test above.
      at_file = std::string(*value);
    }
  }
  if (!cutoff) usage_error("--cutoff is required");
  settings.cutoff = *cutoff;

  const Observations obs = read_series(input.value_or("-"), components);
  const std::vector<float> at = at_file ? read_positions(*at_file) : std::vector<float>{};
  // With --at the table needs at least one position; without it, at stays empty.
  if (at_file && at.empty()) {
    error_line("splinefilter: " + *at_file + ": no positions");
    finish(2);
  }
  std::vector<float> values;
  // The values are laid out component by component: with 3 rows and 2 components, v1a v1b v1c v2a
  // v2b v2c.
  for (const std::vector<float>& c : obs.columns) values.insert(values.end(), c.begin(), c.end());

  spline::Series series;
  series.positions = obs.positions;
  series.values = values;
  series.weights = obs.weights;
  series.components = components;

  capture_package_records();
  // A fatal stop inside filter never returns here: on_ending copies the records and exits with
  // status 1.
  const spline::FilterResult result = spline::filter(series, settings, at);
  release_package_records();

  if (result.status != spline::FilterResult::Status::ok) {
    // The package's own records were already copied to standard error by release_package_records,
    // so this message follows them.
    error_line("splinefilter: " + result.message);
    finish(1);
  }
  write_table(result);
  finish(0);
}
