// The Python module `tcrecon`: the message decoders, the spline filter and
// the numeric utilities over numpy arrays.
//
// Every call that touches a library's shared state runs in a Session (one
// lock, program-start state, program ends caught, messages collected) with
// the Python lock released. The pure numeric utilities have no shared state
// and run without the module lock, also with the Python lock released.
//
// Failures: a library that refuses its input or stops with its own message
// raises ValueError carrying that message; the record layer's failure report
// (what ends a program abnormally) raises RuntimeError carrying the report.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metutil/interp_wind.hpp"
#include "metutil/moisture.hpp"
#include "metutil/series.hpp"
#include "metutil/timeconv.hpp"
#include "metutil/tropopause.hpp"
#include "recon/feed.hpp"
#include "recon/recon.hpp"
#include "session.hpp"
#include "spline/filter.hpp"
#include "tcrecon/version.hpp"

namespace py = pybind11;

namespace tcrecon_py {
namespace {

// The value written for an element with a NaN input, for a spline point off the grid and for a
// spline position reported as -999.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using FArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// ---- Outcome of a guarded call ---------------------------------------------

struct Outcome {
  // Empty when the body returned normally. Set only from a caught Ended.
  std::optional<rec::Ending> ended;  // how the program would have ended, if it did
  // What session.finish returned: the messages the libraries wrote during the call.
  std::string text;                  // what the libraries wrote
};

// Drops trailing newlines and blanks, then leading newlines only, so leading blanks stay. For
// example, "\n  STOP\n " becomes "  STOP". An empty string stays empty.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == '\n') ++i;
  return s.substr(i);
}

// Runs `body` in a Session; the caller has released the Python lock.
template <typename Body>
Outcome guarded(Body body) {
  // The Session exists for the whole body and is finished before the outcome is returned.
  Outcome o;
  Session session;
  try {
    // Any exception other than Ended passes straight through, and then finish is not reached.
    body(session);
  } catch (const Ended& e) {
    o.ended = e.how;
  }
  // finish is told whether the ending was the failure report. Its result becomes the text that
  // goes into the raised message or the warning.
  o.text = session.finish(o.ended == rec::Ending::failure);
  return o;
}

// Raises for a program end: ValueError for a plain stop after a library's
// own message, RuntimeError for the failure report.
void raise_if_ended(const Outcome& o, std::string_view what) {
  // A call that did not end the program never raises here, even with text collected; that text is
  // left for warn.
  if (!o.ended) return;
  std::string message = trimmed(o.text);
  // For example, for stmrel the message becomes "stmrel ended the program without a message".
  if (message.empty()) message = std::string(what) + " ended the program without a message";
  // pybind11 turns std::runtime_error into Python's RuntimeError and py::value_error into
  // ValueError.
  if (*o.ended == rec::Ending::failure) throw std::runtime_error(message);
  throw py::value_error(message);
}

void warn(const std::string& text) {
  // Text that is empty after trimming issues no warning. Stack level 2 points the warning at the
  // Python code that called the binding.
  const std::string t = trimmed(text);
  // Under "-W error" the warning is an exception.
  if (!t.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, t.c_str(), 2) != 0) throw py::error_already_set();
}

// ---- Elementwise application -----------------------------------------------

// Inputs brought to one shape by numpy broadcasting, as contiguous float32.
template <std::size_t N>
struct Broadcast {
  // Contiguous float32 views of the broadcast inputs, all of the common shape, so one flat index
  // reaches the same element in each.
  std::array<FArray, N> in;
  // Empty when every input was a scalar, which makes results return floats.
  std::vector<py::ssize_t> shape;
  // Element count of the common shape.
  std::size_t size = 0;
};

// Each argument is converted alone first, so a non-numeric one gets the TypeError below rather
// than a numpy error. Shapes that do not broadcast make numpy raise, and that error propagates.
template <std::size_t N>
Broadcast<N> broadcast(const std::array<py::object, N>& args) {
  py::tuple t(N);
  for (std::size_t i = 0; i < N; ++i) {
    FArray a = FArray::ensure(args[i]);
    if (!a) {
      // ensure leaves a Python error set on failure. It is cleared so that only the TypeError
      // reaches the caller.
      PyErr_Clear();
      throw py::type_error("arguments must be numbers or arrays of numbers");
    }
    t[i] = a;
  }
  // broadcast_arrays returns views whose repeated axes have zero strides.
  const py::list b = py::module_::import("numpy").attr("broadcast_arrays")(*t);
  Broadcast<N> r;
  // The c_style flag of FArray makes ensure copy any view that is not contiguous, so the
  // zero-stride views become plain arrays that can be indexed flat.
  for (std::size_t i = 0; i < N; ++i) r.in[i] = FArray::ensure(b[i]);
  const py::array first = b[0];
  r.shape.assign(first.shape(), first.shape() + first.ndim());
  r.size = static_cast<std::size_t>(first.size());
  return r;
}

// Arrays of the given shape as results: one as itself, several as a tuple;
// for scalar inputs (shape ()) floats instead of arrays.
template <std::size_t M>
py::object results(const std::array<py::array_t<float>, M>& out, const std::vector<py::ssize_t>& shape) {
  // With shape (), each output holds exactly one element, which is returned as a Python float.
  const auto one = [&](std::size_t j) -> py::object {
    if (shape.empty()) return py::float_(static_cast<double>(out[j].data()[0]));
    return out[j];
  };
  // Chosen at compile time: one output is returned bare, several are returned as a tuple in output
  // order.
  if constexpr (M == 1) {
    return one(0);
  } else {
    py::tuple r(M);
    for (std::size_t j = 0; j < M; ++j) r[j] = one(j);
    return r;
  }
}

// Applies fn(in, out) to every element of the broadcast inputs (float32),
// with the Python lock released. An element with a NaN input gets NaN in
// every output without calling fn.
template <std::size_t N, std::size_t M, typename Fn>
py::object elementwise(const std::array<py::object, N>& args, Fn fn) {
  // Inputs are converted and outputs allocated while the Python lock is still held, because both
  // create Python objects. Only raw pointers are used after the release.
  const Broadcast<N> b = broadcast(args);
  std::array<py::array_t<float>, M> out;
  std::array<const float*, N> src{};
  std::array<float*, M> dst{};
  for (std::size_t i = 0; i < N; ++i) src[i] = b.in[i].data();
  for (std::size_t j = 0; j < M; ++j) {
    out[j] = py::array_t<float>(b.shape);
    dst[j] = out[j].mutable_data();
  }
  {
    // fn runs without a Session or the module lock, so only routines with no shared state may go
    // through elementwise.
    py::gil_scoped_release nogil;
    std::array<float, N> x{};
    std::array<float, M> y{};
    // All inputs have the common shape, so index k addresses the same element in each input and
    // output.
    for (std::size_t k = 0; k < b.size; ++k) {
      bool nan = false;
      for (std::size_t i = 0; i < N; ++i) {
        x[i] = src[i][k];
        // Every input is still copied into x even after a NaN is seen. One NaN skips fn for that
        // element.
        nan = nan || std::isnan(x[i]);
      }
      if (nan) {
        // y is reused across elements, so the NaN fill also overwrites the previous element's
        // results.
        y.fill(kNaN);
      } else {
        fn(x, y);
      }
      for (std::size_t j = 0; j < M; ++j) dst[j][k] = y[j];
    }
  }
  return results(out, b.shape);
}

// A one-dimensional float32 table from any sequence of numbers.
std::vector<float> table(const py::object& a, const char* name) {
  // A scalar (zero dimensions) or a nested sequence is refused. An empty sequence gives an empty
  // vector.
  const FArray arr = FArray::ensure(a);
  if (!arr || arr.ndim() != 1) throw py::value_error(std::string(name) + " must be a one-dimensional sequence");
  return std::vector<float>(arr.data(), arr.data() + arr.size());
}

// Truncates toward zero, for example 95.9 to 95, for the routines that take whole numbers.
std::int32_t whole(float v) { return static_cast<std::int32_t>(v); }

// ---- Level records -----------------------------------------------------------

// Columns of the level record (from 1, inclusive).
struct Column {
  // Both ends count. For example, kTime {12, 15} covers four characters.
  std::size_t first, last;
};
constexpr Column kPlatform{1, 2}, kDate{4, 10}, kTime{12, 15}, kLat{17, 23}, kLon{25, 31},
    kPressure{33, 38}, kTemperature{40, 45}, kHumidity{47, 52}, kHeight{54, 60}, kU{61, 66},
    kV{68, 73}, kTag{75, 78};

// A line that ends before the field's first column gives an empty field. A line that ends inside
// the field gives what is there, because substr clamps the length.
std::string_view field(std::string_view line, Column c) {
  if (line.size() < c.first) return {};
  std::string_view f = line.substr(c.first - 1, c.last - c.first + 1);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

// A number of the record: NaN for a field too wide for its columns
// (asterisks), an empty field, and the missing values -99 and -999.
double number(std::string_view f) {
  double v = 0;
  // from_chars parses the leading number and ignores what follows, so "12.5X" reads as 12.5.
  // Asterisks or a leading '+' fail and give NaN.
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  // The comparison is exact on the parsed value, so "-99.00" is missing too, while "-98.9" is
  // kept.
  if (f.empty() || ec != std::errc() || v == -99.0 || v == -999.0) return std::nan("");
  (void)end;
  return v;
}

// The field is parsed as a number and truncated. An unreadable or empty field gives -1 instead of
// NaN, because the column is an integer.
std::int32_t integer(std::string_view f) {
  double v = 0;
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  (void)end;
  return ec == std::errc() ? static_cast<std::int32_t>(v) : -1;
}

// The field order must match the tuple order built in level_array. The four-character text type
// fits kTag, which spans four columns.
py::object level_dtype() {
  py::list fields;
  const auto add = [&](const char* name, const char* type) { fields.append(py::make_tuple(name, type)); };
  add("platform", "i4");
  add("date", "i4");
  add("time", "i4");
  for (const char* f : {"lat", "lon", "pressure", "temperature", "rh", "height", "u", "v"}) add(f, "f8");
  add("tag", "U4");
  return py::module_::import("numpy").attr("dtype")(fields);
}

// Splits on '\n'. A last line without a newline is still read. An empty text gives a record array
// of length zero with the level dtype.
py::object level_array(const std::string& text) {
  py::list rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line(text.data() + start, nl - start);
    // When no newline was found, nl equals the size and start goes one past it, which ends the
    // loop.
    start = nl + 1;
    // Empty lines and lines of blanks only give no record.
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    rows.append(py::make_tuple(integer(field(line, kPlatform)), integer(field(line, kDate)),
                               integer(field(line, kTime)), number(field(line, kLat)),
                               number(field(line, kLon)), number(field(line, kPressure)),
                               number(field(line, kTemperature)), number(field(line, kHumidity)),
                               number(field(line, kHeight)), number(field(line, kU)), number(field(line, kV)),
                               std::string(field(line, kTag))));
  }
  return py::module_::import("numpy").attr("array")(rows, level_dtype());
}

// ---- decode ------------------------------------------------------------------

// Columns of a table, in the order of their first value: numbers as
// float64 (NaN when absent), texts as numpy strings; as a dict that
// pandas.DataFrame takes as it is.
class Columns {
 public:
  // An absent value becomes NaN, so every column gets one entry per call. Each row must add every
  // column to keep the columns the same length.
  void number(const char* name, const std::optional<double>& v) {
    column(name, false).numbers.push_back(v ? *v : std::nan(""));
  }
  // Integer values go through the double overload, with the same NaN for an absent value.
  void number(const char* name, const std::optional<int>& v) {
    number(name, v ? std::optional<double>(*v) : std::nullopt);
  }
  void text(const char* name, std::string v) { column(name, true).texts.push_back(std::move(v)); }

  // Python dicts keep insertion order, so the columns come out in the order of their first value.
  py::dict dict() const {
    py::dict d;
    const py::module_ np = py::module_::import("numpy");
    for (const Column& c : columns_) {
      if (c.is_text) {
        d[c.name.c_str()] = np.attr("array")(py::cast(c.texts), "str");
      } else {
        // Constructed without a base object, so pybind11 copies the vector's data into the new
        // array.
        d[c.name.c_str()] = py::array_t<double>(static_cast<py::ssize_t>(c.numbers.size()), c.numbers.data());
      }
    }
    return d;
  }

 private:
  // Only the vector that matches is_text receives values.
  struct Column {
    std::string name;
    bool is_text = false;
    std::vector<double> numbers;
    std::vector<std::string> texts;
  };
  // Finds a column by name alone, so each name must be used with one kind throughout. The search
  // is linear in the number of columns for every value.
  Column& column(const char* name, bool is_text) {
    for (Column& c : columns_) {
      if (c.name == name) return c;
    }
    // The returned reference is invalidated by the next new column, so callers use it at once.
    columns_.push_back({name, is_text, {}, {}});
    return columns_.back();
  }
  std::vector<Column> columns_;
};


// The HDOB rows with the columns and names of `recondecode hdob --csv`.
py::dict hdob_columns(const std::vector<recon::HdobRow>& rows) {
  // Gives the same empty dict that an unused Columns would; the early return only skips the work.
  if (rows.empty()) return py::dict();
  Columns c;
  for (const recon::HdobRow& r : rows) {
    c.text("date", recon::date_text(r.year, r.month, r.day));
    c.text("time", recon::time_text(r.hour, r.minute, r.second));
    c.number("lat", r.lat);
    c.number("lon", r.lon);
    c.number("pressure_hpa", r.pressure_hpa);
    c.number("height_m", r.height_m);
    c.number("extrap_slp_hpa", r.extrap_slp_hpa);
    c.number("d_value_m", r.d_value_m);
    c.number("temperature_c", r.temperature_c);
    c.number("dewpoint_c", r.dewpoint_c);
    c.number("wind_dir_deg", r.wind_dir_deg);
    c.number("wind_speed_kt", r.wind_speed_kt);
    c.number("peak_fl_wind_kt", r.peak_fl_wind_kt);
    c.number("sfmr_wind_kt", r.sfmr_wind_kt);
    c.number("rain_rate_mmh", r.rain_rate_mmh);
    c.number("qc_position", r.qc_position);
    c.number("qc_met", r.qc_met);
    c.text("aircraft", r.aircraft);
    c.text("mission", r.mission);
    c.text("storm", r.storm);
    // Wrapped so the int overload takes it. This column never holds NaN.
    c.number("hdob_number", std::optional<int>(r.hdob_number));
    c.text("suspect", r.suspect);
  }
  return c.dict();
}

// The Vortex Data Messages with the columns and names of
// `recondecode vdm --csv`.
py::dict fix_columns(const std::vector<recon::VdmFix>& fixes) {
  if (fixes.empty()) return py::dict();
  Columns c;
  for (const recon::VdmFix& f : fixes) {
    std::string remarks;
    // Joins the remarks with " | ", so {"A", "B"} becomes "A | B" and no remarks give "".
    for (const std::string& r : f.remarks) remarks += (remarks.empty() ? "" : " | ") + r;
    c.text("date", recon::date_text(f.year, f.month, f.day));
    c.text("time", recon::time_text(f.hour, f.minute, f.second));
    // The position is always present, so these columns never hold NaN.
    c.number("lat", std::optional<double>(f.lat));
    c.number("lon", std::optional<double>(f.lon));
    c.number("min_slp_hpa", f.min_slp_hpa);
    // The flag is stored as the number 1 or 0.
    c.number("slp_extrapolated", std::optional<int>(f.slp_extrapolated ? 1 : 0));
    c.number("std_level_hpa", f.std_level_hpa);
    c.number("std_height_m", f.std_height_m);
    c.number("max_fl_wind_kt", f.max_fl_wind_kt);
    c.number("max_fl_wind_bearing_deg", f.max_fl_wind_at.bearing_deg);
    c.number("max_fl_wind_range_nm", f.max_fl_wind_at.range_nm);
    c.text("aircraft", f.aircraft);
    c.text("mission", f.mission);
    c.text("storm", f.storm);
    c.number("ob", f.ob);
    c.text("layout", f.layout);
    c.text("storm_id", f.storm_id);
    c.number("max_fl_wind_dir_deg", f.max_fl_wind_dir_deg);
    c.text("max_fl_wind_time", f.max_fl_wind_at.time);
    c.number("max_sfc_wind_kt", f.max_sfc_wind_kt);
    c.number("max_sfc_wind_bearing_deg", f.max_sfc_wind_at.bearing_deg);
    c.number("max_sfc_wind_range_nm", f.max_sfc_wind_at.range_nm);
    c.text("max_sfc_wind_time", f.max_sfc_wind_at.time);
    c.number("sfc_wind_center_dir_deg", f.sfc_wind_center_dir_deg);
    c.number("sfc_wind_center_kt", f.sfc_wind_center_kt);
    c.number("out_max_fl_wind_dir_deg", f.out_max_fl_wind_dir_deg);
    c.number("out_max_fl_wind_kt", f.out_max_fl_wind_kt);
    c.number("out_max_fl_wind_bearing_deg", f.out_max_fl_wind_at.bearing_deg);
    c.number("out_max_fl_wind_range_nm", f.out_max_fl_wind_at.range_nm);
    c.text("out_max_fl_wind_time", f.out_max_fl_wind_at.time);
    c.number("out_max_sfc_wind_kt", f.out_max_sfc_wind_kt);
    c.number("out_max_sfc_wind_bearing_deg", f.out_max_sfc_wind_at.bearing_deg);
    c.number("out_max_sfc_wind_range_nm", f.out_max_sfc_wind_at.range_nm);
    c.text("out_max_sfc_wind_time", f.out_max_sfc_wind_at.time);
    c.number("temp_outside_c", f.temp_outside_c);
    c.number("temp_outside_alt_m", f.temp_outside_alt_m);
    c.number("temp_inside_c", f.temp_inside_c);
    c.number("temp_inside_alt_m", f.temp_inside_alt_m);
    c.number("dewpoint_inside_c", f.dewpoint_inside_c);
    c.number("sst_c", f.sst_c);
    c.text("eye_character", f.eye_character);
    c.text("eye_keyword", f.eye_keyword);
    c.text("eye_octant", f.eye_octant);
    c.text("eye_shape", f.eye_shape);
    c.number("eye_diameter_nm", f.eye_diameter_nm);
    c.number("eye_outer_diameter_nm", f.eye_outer_diameter_nm);
    c.number("eye_orientation_deg", f.eye_orientation_deg);
    c.number("eye_major_axis_nm", f.eye_major_axis_nm);
    c.number("eye_minor_axis_nm", f.eye_minor_axis_nm);
    c.text("fix_methods", f.fix_methods);
    c.text("fix_level", f.fix_level);
    c.number("nav_accuracy_nm", f.nav_accuracy_nm);
    c.number("met_accuracy_nm", f.met_accuracy_nm);
    c.number("remark_max_fl_wind_kt", f.remark_max_fl_wind_kt);
    c.number("remark_max_fl_wind_bearing_deg", f.remark_max_fl_wind_at.bearing_deg);
    c.number("remark_max_fl_wind_range_nm", f.remark_max_fl_wind_at.range_nm);
    c.text("remark_max_fl_wind_time", f.remark_max_fl_wind_at.time);
    c.text("remark_max_fl_wind_quadrant", f.remark_max_fl_wind_quadrant);
    c.text("remarks", remarks);
  }
  return c.dict();
}

py::object decode(const std::string& kind, const std::string& text, int year, int month, int refday,
                  int platform, bool strict) {
  // Kind names are compared exactly, so "HDOB" or "hdob " are refused.
  static const std::pair<const char*, recon::FeedKind> kKinds[] = {
      {"drop", recon::FeedKind::drop}, {"recco", recon::FeedKind::recco}, {"vortex", recon::FeedKind::vortex},
      {"hdob", recon::FeedKind::hdob}, {"vdm", recon::FeedKind::vdm},     {"feed", recon::FeedKind::feed}};
  std::optional<recon::FeedKind> k;
  for (const auto& [name, value] : kKinds) {
    // The names are distinct, so at most one entry matches even without a break.
    if (kind == name) k = value;
  }
  if (!k) throw py::value_error("unknown kind \"" + kind + "\" (drop, recco, vortex, hdob, vdm, feed)");
  // Both bounds are inclusive. For example, month 13 gives "month must lie between 1 and 12, not
  // 13".
  const auto check = [](int v, int lo, int hi, const char* name) {
    if (v < lo || v > hi) {
      throw py::value_error(std::string(name) + " must lie between " + std::to_string(lo) + " and " +
                            std::to_string(hi) + ", not " + std::to_string(v));
    }
  };
  check(year, 0, 99, "year");
  check(month, 1, 12, "month");
  check(refday, 1, 31, "refday");
  check(platform, 0, 99, "platform");
  recon::FeedOptions options;
  options.year = year;
  options.month = month;
  options.reference_day = refday;
  options.platform = platform;

  // The feed decoder isolates every message: one that its decoder or the
  // record layer cannot read is listed as skipped, with the report as the
  // reason, and the others are kept.
  recon::FeedResult result;
  Outcome o;
  {
    py::gil_scoped_release nogil;
    // The two resets run inside the session, under its lock, before decoding, so state left by an
    // earlier call is not carried into this one.
    o = guarded([&](Session&) {
      recon::reset_dropdata();
      recon::reset_output();
      result = recon::decode_feed(text, *k, options);
    });
  }
  // A program end is raised before anything is warned, so its messages become the exception text
  // and are not also given as a warning.
  raise_if_ended(o, "the decoder");
  warn(o.text);

  // The result types are the namedtuples created when the module is set up, looked up by name at
  // each call.
  const py::module_ self = py::module_::import("tcrecon");
  py::list skipped;
  for (const recon::SkippedMessage& s : result.skipped) {
    skipped.append(self.attr("Skipped")(s.heading, s.line, s.reason));
  }
  // With strict, the ValueError holds one line per skipped message and the Decoded result is not
  // built.
  if (strict && !result.skipped.empty()) {
    std::string message;
    for (const recon::SkippedMessage& s : result.skipped) message += recon::skipped_line(s);
    throw py::value_error(trimmed(message));
  }
  // The level lines are joined with newlines and split again by level_array, so no level line may
  // contain a newline.
  std::string levels;
  for (const std::string_view l : result.levels) {
    levels += l;
    levels += '\n';
  }
  // The arguments are in the field order of Decoded: levels, skipped, hdob, fixes.
  return self.attr("Decoded")(level_array(levels), skipped, hdob_columns(result.hdob),
                              fix_columns(result.fixes));
}

// ---- spline_filter -----------------------------------------------------------

spline::Boundary boundary(const py::object& given, const char* end) {
  std::string name;
  // Stays 0 when the name carries no length.
  float length = 0;
  if (py::isinstance<py::str>(given)) {
    name = given.cast<std::string>();
    // "wave:30" gives the name "wave" and length 30. The whole rest must parse, so "wave:",
    // "wave:3x" and "wave:-3" are refused, and "wave:nan" fails the positive test.
    if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
      const std::string l = name.substr(colon + 1);
      name.resize(colon);
      const auto [p, ec] = std::from_chars(l.data(), l.data() + l.size(), length);
      if (ec != std::errc() || p != l.data() + l.size() || !(length > 0)) {
        throw py::value_error(std::string(end) + ": the length must be a positive number, not \"" + l + "\"");
      }
    }
  } else if (py::isinstance<py::tuple>(given) && py::len(given) == 2) {
    const py::tuple t = given;
    name = t[0].cast<std::string>();
    length = t[1].cast<float>();
    if (!(length > 0)) throw py::value_error(std::string(end) + ": the length must be a positive number");
  } else {
    throw py::type_error(std::string(end) + " must be a name such as \"natural\" or \"wave:30\", or (name, length)");
  }
  // The name is looked up only after its length was split off. An unknown name gets a message that
  // lists every known name.
  const auto kind = spline::boundary_kind(name);
  if (!kind) {
    throw py::value_error(std::string(end) + ": unknown boundary condition \"" + name + "\" (" + spline::boundary_names() + ")");
  }
  return {*kind, length};
}

py::object spline_filter(const py::object& x, const py::object& values, float cutoff, const py::object& weights,
                         const py::object& left, const py::object& right, const py::object& nodes,
                         const py::object& at, float ratio) {
  const std::vector<float> positions = table(x, "x");
  const FArray v = FArray::ensure(values);
  if (!v) throw py::type_error("values must be an array of numbers");
  const auto n = static_cast<py::ssize_t>(positions.size());
  // Values of shape (n,) or (n, 1) give one component and (n, 2) gives two. Any other shape, or a
  // length other than len(x), is refused.
  int components = 1;
  if (v.ndim() == 2 && v.shape(0) == n && (v.shape(1) == 1 || v.shape(1) == 2)) {
    components = static_cast<int>(v.shape(1));
  } else if (!(v.ndim() == 1 && v.shape(0) == n)) {
    throw py::value_error("values must have the shape (len(x),) or (len(x), 2)");
  }
  // Rearranged so that each component's values are contiguous: component k occupies [k*n,
  // (k+1)*n). For example, with n = 3 and two components, row 1's second value goes to index 1*3 +
  // 1 = 4. The input is row-major, so element (j, k) sits at j*components + k.
  std::vector<float> columns(static_cast<std::size_t>(n) * static_cast<std::size_t>(components));
  for (py::ssize_t j = 0; j < n; ++j) {
    for (int k = 0; k < components; ++k) {
      columns[static_cast<std::size_t>(k) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] =
          v.data()[j * components + k];
    }
  }
  std::vector<float> w;
  // Without weights the vector stays empty and goes to the filter as empty.
  if (!weights.is_none()) {
    w = table(weights, "weights");
    if (w.size() != positions.size()) throw py::value_error("weights must have one entry per position");
  }
  // Written as !(cutoff > 0) so that NaN is refused along with zero and negatives.
  if (!(cutoff > 0)) throw py::value_error("cutoff must be a positive wavelength");
  spline::FilterSettings settings;
  settings.cutoff = cutoff;
  settings.lower = boundary(left, "left");
  settings.upper = boundary(right, "right");
  settings.min_ratio = ratio;
  if (!nodes.is_none()) {
    const auto t = nodes.cast<std::tuple<float, float, int>>();
    // The grid stores intervals, one fewer than the node count. For example, nodes (0, 120, 25)
    // give 24 intervals and pass the 5 to 240 check.
    spline::Grid g{std::get<0>(t), std::get<1>(t), std::get<2>(t) - 1};
    // Also refuses NaN ends.
    if (!(g.last > g.first)) throw py::value_error("nodes: the last node must lie above the first");
    if (g.intervals + 1 < 5 || g.intervals + 1 > 240) throw py::value_error("nodes: the count must lie between 5 and 240");
    settings.grid = g;
  }
  std::vector<float> where;
  // Without `at` the vector stays empty and goes to the filter as empty. A given but empty `at` is
  // refused, because it could not be told apart from the default.
  if (!at.is_none()) {
    where = table(at, "at");
    if (where.empty()) throw py::value_error("at must hold at least one position");
  }

  spline::FilterResult r;
  Outcome o;
  {
    py::gil_scoped_release nogil;
    o = guarded([&](Session&) {
      // positions, columns and w are captured by reference and stay alive for the call.
      r = spline::filter({positions, columns, w, components}, settings, where);
    });
  }
  // The checks run in this order: a program end first, then the filter's own refusal, and only
  // then the remaining messages as a warning.
  raise_if_ended(o, "the spline analysis");
  if (r.status != spline::FilterResult::Status::ok) {
    const std::string text = trimmed(o.text);
    // Collected messages, when present, come first and the filter's message follows on its own
    // line.
    throw py::value_error(text.empty() ? r.message : text + "\n" + r.message);
  }
  warn(o.text);

  const auto m = static_cast<py::ssize_t>(r.points.size());
  py::array_t<float> pos(m);
  std::vector<py::ssize_t> shape{m};
  // Two-dimensional values give outputs of shape (m, components), so an input of shape (n, 1)
  // returns (m, 1).
  if (v.ndim() == 2) shape.push_back(components);
  py::array_t<float> val(shape), der(shape);
  for (py::ssize_t q = 0; q < m; ++q) {
    const spline::FilterPoint& p = r.points[static_cast<std::size_t>(q)];
    // A point whose first value and first derivative are both -999 is off the grid, and every
    // component of it becomes NaN. A -999 position becomes NaN on its own.
    const bool off = p.value[0] == -999.0f && p.derivative[0] == -999.0f;
    pos.mutable_data()[q] = p.position == -999.0f ? kNaN : p.position;
    for (int k = 0; k < components; ++k) {
      val.mutable_data()[q * components + k] = off ? kNaN : p.value[static_cast<std::size_t>(k)];
      der.mutable_data()[q * components + k] = off ? kNaN : p.derivative[static_cast<std::size_t>(k)];
    }
  }
  const py::object filtered = py::module_::import("tcrecon").attr("Filtered");
  // The grid is reported as a node count again, intervals + 1, matching the form `nodes` takes.
  return filtered(pos, val, der, py::make_tuple(r.grid.first, r.grid.last, r.grid.intervals + 1));
}

// ---- Utilities with shared state ---------------------------------------------

py::object stmrel(float base_date, const py::object& obs_date, const py::object& obs_time, const py::object& lat,
                  const py::object& lon, const py::object& fix_dates, const py::object& fix_times,
                  const py::object& fix_lats, const py::object& fix_lons, float ref_date, float ref_time) {
  const std::vector<float> fd = table(fix_dates, "fix_dates"), ft = table(fix_times, "fix_times"),
                           fla = table(fix_lats, "fix_lats"), flo = table(fix_lons, "fix_lons");
  // The four fix arrays must be parallel, and their common length is passed as the fix count.
  if (ft.size() != fd.size() || fla.size() != fd.size() || flo.size() != fd.size()) {
    throw py::value_error("the fix arrays must have the same length");
  }
  const auto n = static_cast<std::int32_t>(fd.size());
  // Only the observations broadcast. The base and reference date and time are single numbers for
  // the whole call.
  const Broadcast<4> b = broadcast<4>({obs_date, obs_time, lat, lon});
  // Both outputs are allocated before the Python lock is released, because that creates Python
  // objects.
  std::array<py::array_t<float>, 2> out{py::array_t<float>(b.shape), py::array_t<float>(b.shape)};
  const float* date = b.in[0].data();
  const float* time = b.in[1].data();
  const float* la = b.in[2].data();
  const float* lo = b.in[3].data();
  float* mla = out[0].mutable_data();
  float* mlo = out[1].mutable_data();
  Outcome o;
  {
    // The routine may stop the program: the whole array runs in one
    // session, and the first stop ends the call.
    py::gil_scoped_release nogil;
    // Unlike elementwise, the loop runs inside one guarded session, because the routine has shared
    // state. The NaN skip is done here by hand.
    o = guarded([&](Session&) {
      for (std::size_t k = 0; k < b.size; ++k) {
        if (std::isnan(date[k]) || std::isnan(time[k]) || std::isnan(la[k]) || std::isnan(lo[k])) {
          mla[k] = mlo[k] = kNaN;
          continue;
        }
        // The routine rewrites y and x in place with the moved position.
        float y = la[k], x = lo[k];
        metutil::stmrel(base_date, date[k], time[k], y, x, n, fd, ft, fla, flo, ref_date, ref_time);
        mla[k] = y;
        mlo[k] = x;
      }
    });
  }
  // When the routine stops part way, the elements already written are discarded with the outputs,
  // because this raises.
  raise_if_ended(o, "stmrel");
  warn(o.text);
  return results(out, b.shape);
}

py::object gap(const py::object& x, float threshold) {
  const std::vector<float> xs = table(x, "x");
  // Zero-filled, so a slot the routine leaves unwritten reads as a start of 0.
  std::array<std::int32_t, metutil::kGapListSize> starts{}, ends{};
  std::int32_t gaps = 0;
  Outcome o;
  {
    py::gil_scoped_release nogil;
    o = guarded([&](Session&) {
      // The routine's parameters are reset in each call, inside the session, before it runs.
      metutil::reset_param();
      metutil::gap(xs, static_cast<std::int32_t>(xs.size()), starts, ends, gaps, threshold);
    });
  }
  raise_if_ended(o, "gap");
  warn(o.text);
  // At most gaps + 1 entries can hold segments, capped at the list size. An empty series has none.
  const std::size_t stored = xs.empty() ? 0 : std::min<std::size_t>(static_cast<std::size_t>(gaps) + 1, starts.size());
  std::size_t segments = 0;
  while (segments < stored && starts[segments] != 0) ++segments;
  // Int32 rows of (first, last), one per segment, giving shape (segments, 2).
  py::array_t<std::int32_t> seg(std::vector<py::ssize_t>{static_cast<py::ssize_t>(segments), 2});
  for (std::size_t j = 0; j < segments; ++j) {
    seg.mutable_data()[2 * j] = starts[j];
    seg.mutable_data()[2 * j + 1] = ends[j];
  }
  return py::make_tuple(seg, gaps);
}

// Runs without a Session or the module lock; each row along the last axis is filtered on its own.
py::array_t<float> lopass(const py::object& x, float fc, int m) {
  const FArray a = FArray::ensure(x);
  // A scalar is refused.
  if (!a || a.ndim() < 1) throw py::value_error("x must be an array of at least one dimension");
  py::array_t<float> y(std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()));
  const py::ssize_t len = a.shape(a.ndim() - 1);
  // A last axis of length 0 gives no rows, and the result is an empty array of the input's shape.
  const py::ssize_t rows = len == 0 ? 0 : a.size() / len;
  const float* src = a.data();
  float* dst = y.mutable_data();
  {
    py::gil_scoped_release nogil;
    for (py::ssize_t r = 0; r < rows; ++r) {
      const auto n = static_cast<std::size_t>(len);
      // In C order, row r occupies [r*len, (r+1)*len) in both the input and the output.
      const std::span<const float> in(src + r * len, n);
      const std::span<float> out(dst + r * len, n);
      // Entries the routine leaves alone stay as the input had them.
      std::copy(in.begin(), in.end(), out.begin());
      metutil::lopass(in, out, static_cast<std::int32_t>(len), fc, m);
    }
  }
  return y;
}

py::object polate(const py::object& x, const py::object& y, const py::object& xv, float missing) {
  std::vector<float> xs = table(x, "x"), ys = table(y, "y");
  if (xs.size() != ys.size()) throw py::value_error("x and y must have the same length");
  // NaN in the table becomes the routine's own missing value, so the routine skips those entries.
  for (float& v : xs) v = std::isnan(v) ? missing : v;
  for (float& v : ys) v = std::isnan(v) ? missing : v;
  const auto n = static_cast<std::int32_t>(xs.size());
  // An xv that is NaN gives NaN for both yv and index, through elementwise, rather than missing
  // and -1.
  return elementwise<1, 2>({xv}, [&](const std::array<float, 1>& in, std::array<float, 2>& out) {
    float yv = 0;
    std::int32_t index = 0;
    metutil::polate(n, xs, ys, in[0], yv, index, missing);
    // The integer index is returned as float32 so that it fits the output array.
    out = {yv, static_cast<float>(index)};
  });
}

}  // namespace
}  // namespace tcrecon_py

using tcrecon_py::elementwise;
using A1 = std::array<float, 1>;
using A2 = std::array<float, 2>;
using A3 = std::array<float, 3>;
using A4 = std::array<float, 4>;

PYBIND11_MODULE(tcrecon, mod) {
  mod.doc() = R"(Reconnaissance message decoders, the spline filter and the meteorological
utilities of the tcrecon toolkit, over numpy arrays.

Numeric utilities work elementwise on arrays of any shape (numpy
broadcasting; a scalar gives a float) in single precision and return float32
arrays; an element with a NaN input gives NaN in every output. The routines'
own missing values (-999 in most) pass through as they are.

Errors: input a routine refuses, and a library's own fatal stop, raise
ValueError with the message the program would have printed; the record
layer's failure report (what makes a program end abnormally) raises
RuntimeError with the report. The interpreter always goes on, and the next
call starts from a clean state. Calls are serialised (the libraries are
single-instance) and release the Python lock while they run.

>>> import tcrecon
>>> float(tcrecon.wscomp(3.0, 4.0))
5.0
)";
  // The package version string, exposed as tcrecon.__version__.
  mod.attr("__version__") = tcrecon::kVersion;
  const py::object namedtuple = py::module_::import("collections").attr("namedtuple");
  // The field order matches the construction in decode.
  mod.attr("Decoded") = namedtuple("Decoded", "levels skipped hdob fixes");
  mod.attr("Decoded").attr("__doc__") =
      "Result of decode: levels (numpy structured array of level records), skipped (list of Skipped "
      "for messages that could not be decoded), hdob and fixes (dicts of numpy columns with every "
      "decoded field of the HDOB data lines and of the Vortex Data Messages, named as the CSV "
      "tables of recondecode name them; empty for the other kinds).";
  // The field order matches the Skipped built for each skipped message in decode.
  mod.attr("Skipped") = namedtuple("Skipped", "heading line reason");
  mod.attr("Skipped").attr("__doc__") =
      "A message decode could not decode: its heading (or start line), the line number of that "
      "line in the text (from 1) and the reason (the record layer's report when it could not read "
      "a field).";
  // The field order matches the result built at the end of spline_filter.
  mod.attr("Filtered") = namedtuple("Filtered", "position value derivative grid");
  mod.attr("Filtered").attr("__doc__") =
      "Result of spline_filter: position, value and derivative (per position unit) arrays, and the "
      "grid (first node, last node, node count).";
  // The same dtype that decode uses for levels, so callers can build compatible arrays.
  mod.attr("LEVEL_DTYPE") = tcrecon_py::level_dtype();

  // platform and strict are optional, defaulting to 0 and False. Their ranges are checked inside
  // decode.
  mod.def("decode", &tcrecon_py::decode, py::arg("kind"), py::arg("text"), py::arg("year"), py::arg("month"),
          py::arg("refday"), py::arg("platform") = 0, py::arg("strict") = false,
          R"(Decodes every message of one kind in `text`, as received from the
communications line, as `recondecode KIND FILE YEAR MONTH REFDAY PLATFORM`
does.

kind: "drop" (TEMP DROP dropsonde messages, parts A and B), "recco",
"vortex" (supplementary vortex messages), "hdob" (High Density
Observations), "vdm" (Vortex Data Messages) or "feed" (every product of a
day's traffic, chosen by its WMO heading). year: two digits (0-99); month:
1-12; refday: 1-31, a message day below it falls in the month after
`month`; platform: dropsonde platform code 0-99.

Returns Decoded(levels, skipped, hdob, fixes):
  levels  numpy structured array of the level records, fields platform,
          date (yymmdd), time (hhmm), lat (deg N), lon (deg W), pressure
          (hPa; 1070 marks the surface, 1099 the deep-layer-mean wind, 8520
          the 850-200 hPa shear), temperature (C), rh (%), height (m), u, v
          (m/s) and tag (MANL, SIGL, ADDL, RECO, SUPV, MWND, TROP, DLMW,
          HDOB), in recondecode's order; the missing value -99 (and a
          missing position) is NaN.
  skipped list of Skipped(heading, line, reason) for messages that could
          not be decoded; nothing of such a message is in the results.
          With strict=True they raise ValueError instead.
  hdob    dict of numpy columns, one entry per HDOB data line, named as
          `recondecode hdob --csv` names them (lat north, lon EAST
          positive, NaN when absent); empty for other kinds.
  fixes   dict of numpy columns, one entry per Vortex Data Message, named
          as `recondecode vdm --csv` names them; empty for other kinds.

>>> levels, skipped, hdob, fixes = tcrecon.decode("drop", open("drop.txt").read(), 26, 8, 25, 2)
>>> pandas.DataFrame(levels).head()
>>> pandas.DataFrame(tcrecon.decode("hdob", open("day.txt").read(), 26, 8, 25).hdob)
)");

  // left and right default to "natural", ratio to 2.0, and weights, nodes and at to None.
  mod.def("spline_filter", &tcrecon_py::spline_filter, py::arg("x"), py::arg("values"), py::arg("cutoff"),
          py::arg("weights") = py::none(), py::arg("left") = "natural", py::arg("right") = "natural",
          py::arg("nodes") = py::none(), py::arg("at") = py::none(), py::arg("ratio") = 2.0f,
          R"(Low-pass filters a series along one axis with the spline analysis.

x: positions (any length unit, say n mi along a flight leg); values: one
component, shape (len(x),), or two, shape (len(x), 2); NaN or -999 marks a
missing value (the row is left out). cutoff: the half-response wavelength in
the unit of x: a wave of wavelength W keeps about 1/(1 + (cutoff/W)^6) of
its amplitude. weights: one per position (default 1; above 1 counts as 1,
0 leaves the row out). left, right: the condition at the first and last
node, "zero", "flat", "natural" (default; keeps straight lines), "decay",
"wave" or "slope-decay", optionally with a length scale in the unit of x as
"wave:30" or ("wave", 30.0) (default: the cutoff). nodes: (first, last,
count) for an explicit grid of 5 to 240 nodes, whose spacing must make
cutoff/spacing lie between 2 and 15; default: chosen from the extent of the
usable rows with cutoff/spacing at least `ratio`. at: positions to evaluate
at (default: the nodes).

Returns Filtered(position, value, derivative, grid): float32 arrays (value
and derivative shaped like values), derivative per unit of x, NaN at
positions off the grid; grid = (first, last, count). Raises ValueError with
the analysis' message when it refuses the data (too many observations,
fewer than two, no grid fits) or stops (no point inside the grid, a
cutoff/spacing ratio outside 2..15). Points outside an explicit grid are
reported as a RuntimeWarning.

>>> x = numpy.arange(121.0); v = 20 + numpy.sin(2 * numpy.pi * x / 60)
>>> f = tcrecon.spline_filter(x, v, cutoff=10)
>>> f.value[:3]
)");

  // ---- Moisture and hydrostatics ----
  mod.def("qsatw", [](py::object tk, py::object p) {
    // Two broadcast inputs and one output. The same pattern holds for every elementwise binding
    // below.
    return elementwise<2, 1>({tk, p}, [](const A2& a, A1& r) { r[0] = metutil::qsatw(a[0], a[1]); });
  }, py::arg("tk"), py::arg("p"),
  "Saturation mixing ratio over water (kg/kg) at temperature tk (K) and pressure p (hPa).\n\n"
  ">>> tcrecon.qsatw(293.15, 1000.0)");
  mod.def("qsati", [](py::object tk, py::object p) {
    return elementwise<2, 1>({tk, p}, [](const A2& a, A1& r) { r[0] = metutil::qsati(a[0], a[1]); });
  }, py::arg("tk"), py::arg("p"),
  "Saturation mixing ratio over ice (kg/kg) at temperature tk (K) and pressure p (hPa).\n\n"
  ">>> tcrecon.qsati(253.15, 500.0)");
  mod.def("fmxr", [](py::object t, py::object p) {
    return elementwise<2, 1>({t, p}, [](const A2& a, A1& r) { r[0] = metutil::fmxr(a[0], a[1]); });
  }, py::arg("t"), py::arg("p"),
  "Saturation mixing ratio over water (g/kg) at temperature t (C) and pressure p (hPa).\n\n"
  ">>> tcrecon.fmxr([20.0, 25.0], 1000.0)");
  mod.def("dewpt", [](py::object t, py::object rh) {
    return elementwise<2, 1>({t, rh}, [](const A2& a, A1& r) { r[0] = metutil::dewpt(a[0], a[1]); });
  }, py::arg("t"), py::arg("rh"),
  "Dew point (C) of air at temperature t (C) with relative humidity rh (%); -999 when t < -998,\n"
  "rh > 100 or rh <= 0.\n\n>>> tcrecon.dewpt(25.0, 80.0)");
  mod.def("relhu", [](py::object t, py::object td, py::object p) {
    return elementwise<3, 1>({t, td, p}, [](const A3& a, A1& r) { r[0] = metutil::relhu(a[0], a[1], a[2]); });
  }, py::arg("t"), py::arg("td"), py::arg("p"),
  "Relative humidity (%, over water) from temperature t and dew point td (C) at pressure p (hPa);\n"
  "-999 when any input is -999 or below, or td > t.\n\n>>> tcrecon.relhu(25.0, 21.3, 1000.0)");
  // missing is one number for the whole call, passed to the routine. A NaN input still gives NaN,
  // not missing.
  mod.def("rhice", [](py::object t, py::object p, py::object rh, float missing) {
    return elementwise<3, 1>({t, p, rh}, [missing](const A3& a, A1& r) {
      r[0] = metutil::rhice(a[0], a[1], a[2], missing);
    });
  }, py::arg("t"), py::arg("p"), py::arg("rh"), py::arg("missing") = -999.0f,
  "Relative humidity over ice (%) from the humidity over water rh (%) at temperature t (C) and\n"
  "pressure p (hPa); `missing` when an input is missing or rh <= 0; rh itself at or above 0 C.\n\n"
  ">>> tcrecon.rhice(-20.0, 500.0, 80.0)");
  mod.def("wlapr", [](py::object t, py::object p) {
    return elementwise<2, 1>({t, p}, [](const A2& a, A1& r) { r[0] = metutil::wlapr(a[0], a[1]); });
  }, py::arg("t"), py::arg("p"),
  "Lapse rate dT/dp (K/hPa) along the saturated adiabat at temperature t (C) and pressure p (hPa).\n\n"
  ">>> tcrecon.wlapr(20.0, 900.0)");
  mod.def("hydroz", [](py::object p1, py::object t1, py::object m1, py::object z1, py::object p2, py::object t2,
                       py::object m2, int kind, float missing) {
    // kind and missing are single values, not broadcast; only the seven level values are.
    return elementwise<7, 1>({p1, t1, m1, z1, p2, t2, m2}, [kind, missing](const std::array<float, 7>& a, A1& r) {
      r[0] = metutil::hydroz(a[0], a[1], a[2], a[3], a[4], a[5], a[6], kind, missing);
    });
  }, py::arg("p1"), py::arg("t1"), py::arg("moist1"), py::arg("z1"), py::arg("p2"), py::arg("t2"),
     py::arg("moist2"), py::arg("kind") = 2, py::arg("missing") = -999.0f,
  "Height (m) of the level at pressure p2 (hPa, temperature t2 C) above the level p1, t1 at height\n"
  "z1 (m), from the layer's mean virtual temperature. moist1/moist2 are relative humidities (%)\n"
  "when kind == 2, dew points (C) otherwise. `missing` unless p1 > 0, p2 > 0 and the other inputs\n"
  "exceed `missing`.\n\n>>> tcrecon.hydroz(1000.0, 25.0, 80.0, 100.0, 850.0, 18.0, 70.0)");
  mod.def("hydrop", [](py::object p1, py::object t1, py::object m1, py::object z1, py::object t2, py::object m2,
                       py::object z2, int kind, float missing) {
    return elementwise<7, 1>({p1, t1, m1, z1, t2, m2, z2}, [kind, missing](const std::array<float, 7>& a, A1& r) {
      r[0] = metutil::hydrop(a[0], a[1], a[2], a[3], a[4], a[5], a[6], kind, missing);
    });
  }, py::arg("p1"), py::arg("t1"), py::arg("moist1"), py::arg("z1"), py::arg("t2"), py::arg("moist2"),
     py::arg("z2"), py::arg("kind") = 2, py::arg("missing") = -999.0f,
  "Pressure (hPa) of the level at height z2 (m, temperature t2 C), the inverse of hydroz; moisture\n"
  "as in hydroz. `missing` unless every input exceeds `missing`.\n\n"
  ">>> tcrecon.hydrop(1000.0, 25.0, 80.0, 100.0, 18.0, 70.0, 1550.0)");

  // ---- Winds and interpolation ----
  mod.def("ucmp", [](py::object d, py::object s) {
    return elementwise<2, 1>({d, s}, [](const A2& a, A1& r) { r[0] = metutil::ucmp(a[0], a[1]); });
  }, py::arg("direction"), py::arg("speed"),
  "Eastward component of a wind from `direction` (degrees, where it blows from) at `speed` (any\n"
  "unit, kept); -999 when the direction is negative or the speed is -999.\n\n>>> tcrecon.ucmp(270.0, 10.0)");
  mod.def("vcmp", [](py::object d, py::object s) {
    return elementwise<2, 1>({d, s}, [](const A2& a, A1& r) { r[0] = metutil::vcmp(a[0], a[1]); });
  }, py::arg("direction"), py::arg("speed"),
  "Northward component of a wind; as ucmp.\n\n>>> tcrecon.vcmp(180.0, 10.0)");
  mod.def("wdcomp", [](py::object u, py::object v) {
    return elementwise<2, 1>({u, v}, [](const A2& a, A1& r) { r[0] = metutil::wdcomp(a[0], a[1]); });
  }, py::arg("u"), py::arg("v"),
  "Direction (degrees in [0, 360), where the wind blows from) of the components u, v; -999 when\n"
  "either is -999.\n\n>>> tcrecon.wdcomp(-10.0, -10.0)");
  mod.def("wscomp", [](py::object u, py::object v) {
    return elementwise<2, 1>({u, v}, [](const A2& a, A1& r) { r[0] = metutil::wscomp(a[0], a[1]); });
  }, py::arg("u"), py::arg("v"),
  "Wind speed from the components u, v (unit kept); -999 when either is -999.\n\n>>> tcrecon.wscomp(3.0, 4.0)");
  mod.def("polate2", [](py::object x1, py::object x2, py::object y1, py::object y2, py::object x, float missing) {
    return elementwise<5, 1>({x1, x2, y1, y2, x}, [missing](const std::array<float, 5>& a, A1& r) {
      r[0] = metutil::polate2(a[0], a[1], a[2], a[3], a[4], missing);
    });
  }, py::arg("x1"), py::arg("x2"), py::arg("y1"), py::arg("y2"), py::arg("x"), py::arg("missing") = -999.0f,
  "Linear interpolation between (x1, y1) and (x2, y2) at x; `missing` when any value is missing\n"
  "or x lies outside [min(x1, x2), max(x1, x2)].\n\n>>> tcrecon.polate2(0.0, 10.0, 5.0, 25.0, 2.5)");
  mod.def("polate", &tcrecon_py::polate, py::arg("x"), py::arg("y"), py::arg("xv"), py::arg("missing") = -999.0f,
  "Linear interpolation in the table y(x) (one-dimensional, x rising or falling, `missing` or NaN\n"
  "marking missing entries) at every xv. Returns (yv, index): an entry with x == xv gives its y\n"
  "and its 1-based index; otherwise the first bracketing pair of non-missing x gives the\n"
  "interpolated y (missing when either y is) and the index of the entry with the larger x;\n"
  "outside the table yv = missing and index = -1. Both float32.\n\n"
  ">>> tcrecon.polate([1000, 850, 700], [25, 18, 10], [900, 1000])");

  // ---- Tropopause thresholds ----
  mod.def("troplapsp", [](py::object p, float missing) {
    return elementwise<1, 1>({p}, [missing](const A1& a, A1& r) { r[0] = metutil::troplapsp(a[0], missing); });
  }, py::arg("p"), py::arg("missing") = -999.0f,
  "Tropopause threshold lapse rate (K/hPa) at pressure p (hPa); `missing` for a missing p.\n\n"
  ">>> tcrecon.troplapsp(200.0)");
  mod.def("troplapsz", [](py::object p, float missing) {
    return elementwise<1, 1>({p}, [missing](const A1& a, A1& r) { r[0] = metutil::troplapsz(a[0], missing); });
  }, py::arg("p"), py::arg("missing") = -999.0f,
  "Tropopause threshold lapse rate (K/m) at pressure p (hPa); `missing` for a missing p.\n\n"
  ">>> tcrecon.troplapsz(200.0)");

  // ---- Time ----
  mod.def("hmsts", [](py::object t) {
    return elementwise<1, 1>({t}, [](const A1& a, A1& r) { r[0] = metutil::hmsts(a[0]); });
  }, py::arg("hhmmss"), "Seconds since midnight of the clock time hhmmss.\n\n>>> tcrecon.hmsts(123456.0)");
  mod.def("sthms", [](py::object s) {
    return elementwise<1, 1>({s}, [](const A1& a, A1& r) { r[0] = metutil::sthms(a[0]); });
  }, py::arg("seconds"), "Clock time hhmmss of `seconds` since midnight.\n\n>>> tcrecon.sthms(45296.0)");
  mod.def("xtrtime", [](py::object date, py::object time) {
    // Four outputs are returned as a tuple. The whole year, month and day are converted to float32
    // so that NaN can stand in them.
    return elementwise<2, 4>({date, time}, [](const A2& a, A4& r) {
      std::int32_t y = 0, m = 0, d = 0;
      float h = 0;
      metutil::xtrtime(a[0], a[1], y, m, d, h);
      r = {static_cast<float>(y), static_cast<float>(m), static_cast<float>(d), h};
    });
  }, py::arg("date"), py::arg("time"),
  "Splits the date yymmdd and the clock time hhmm into (year, month, day, decimal hours), all\n"
  "float32 so that NaN can mark a missing input.\n\n>>> tcrecon.xtrtime(950831.0, 1230.0)");
  mod.def("diftime", [](py::object y1, py::object m1, py::object d1, py::object h1, py::object y2, py::object m2,
                        py::object d2, py::object h2) {
    return elementwise<8, 1>({y1, m1, d1, h1, y2, m2, d2, h2}, [](const std::array<float, 8>& a, A1& r) {
      using tcrecon_py::whole;
      // Years, months and days are truncated to integers by whole. The hours stay fractional.
      metutil::diftime(whole(a[0]), whole(a[1]), whole(a[2]), a[3], whole(a[4]), whole(a[5]), whole(a[6]), a[7],
                       r[0]);
    });
  }, py::arg("year1"), py::arg("month1"), py::arg("day1"), py::arg("hours1"), py::arg("year2"),
     py::arg("month2"), py::arg("day2"), py::arg("hours2"),
  "Hours from the first time (two-digit year, month, day, decimal hours) to the second, which must\n"
  "not be earlier. February has 28 days; a change of year (99 to 00 too) is the next year.\n\n"
  ">>> tcrecon.diftime(95, 8, 31, 12.0, 95, 9, 1, 6.0)");
  mod.def("daycmpr", [](py::object d1, py::object d2) {
    // The two integer flags come back as float32, in the order (same, next).
    return elementwise<2, 2>({d1, d2}, [](const A2& a, A2& r) {
      std::int32_t same = 0, next = 0;
      metutil::daycmpr(a[0], a[1], same, next);
      r = {static_cast<float>(same), static_cast<float>(next)};
    });
  }, py::arg("date1"), py::arg("date2"),
  "(same, next) for two dates yymmdd: same = 1 when equal, next = 1 when date2 is the day after\n"
  "date1 (across month and year ends); float32.\n\n>>> tcrecon.daycmpr(950831.0, 950901.0)");
  // Bound to the function that runs the whole array in one session; the fix arrays are not
  // broadcast.
  mod.def("stmrel", &tcrecon_py::stmrel, py::arg("base_date"), py::arg("obs_date"), py::arg("obs_time"),
          py::arg("lat"), py::arg("lon"), py::arg("fix_dates"), py::arg("fix_times"), py::arg("fix_lats"),
          py::arg("fix_lons"), py::arg("ref_date"), py::arg("ref_time"),
  "Moves observations at (lat, lon) (deg), taken at obs_date (yymmdd) / obs_time (hhmm), with the\n"
  "storm: subtracts the storm position at the observation time (linear between the bracketing fixes)\n"
  "and adds the storm position of the reference fix ref_date/ref_time. The fixes are parallel\n"
  "one-dimensional arrays in time order (at most 500 used); base_date is a day not later than any\n"
  "fix or observation. Longitudes keep the caller's sign. Returns (lat, lon). Raises ValueError with\n"
  "the routine's message when no fix has the reference time, no pair of fixes brackets an\n"
  "observation, or the bracketing fixes have the same time.\n\n"
  ">>> tcrecon.stmrel(950830, 950830, 1300, 25.0, 80.0, [950830]*2, [1200, 1800], [24, 25], [79, 80],"
  " 950830, 1800)");

  // ---- Series ----
  mod.def("lopass", &tcrecon_py::lopass, py::arg("x"), py::arg("fc"), py::arg("m"),
  "Low-pass filters evenly spaced series (the last axis of x) with a windowed ideal filter: fc is\n"
  "the cutoff as a fraction of the highest resolvable frequency (1 passes everything), m the number\n"
  "of weights on each side (at most 100, fewer near the ends). The end points are copied. NaN in the\n"
  "window spreads to the output.\n\n>>> tcrecon.lopass(numpy.sin(numpy.arange(50.0)), 0.2, 10)");
  // Returns (segments, gaps) as built by the function above: an int32 array and the routine's
  // count.
  mod.def("gap", &tcrecon_py::gap, py::arg("x"), py::arg("threshold"),
  "Segments of the one-dimensional series x that lie strictly above `threshold`. Returns\n"
  "(segments, gaps): segments an int32 array of (first, last) 1-based indexes (at most 100),\n"
  "gaps the number of segments less one. More than 100 gaps raise ValueError with the routine's\n"
  "message.\n\n>>> tcrecon.gap([1, 5, 5, 0, 6], 2.0)");
}
