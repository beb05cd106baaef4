// A day's reconnaissance traffic: every product of a feed file decoded at
// once, and one bad message never ends the run.
//
// The feed is text of WMO products back to back, each starting at an
// abbreviated heading "TTAAii CCCC YYGGgg[ BBB]" (optionally preceded by a
// three-digit sequence line and followed by a six-character product id
// line). The heading chooses the decoder:
//
//   UZxx13  TEMP DROP (dropsonde)             -> level records
//   URxx10, URxx11  RECCO, either layout      -> level records
//   URxx12  Vortex Data Message (VDM)         -> one fix each
//   URxx14  supplementary vortex message      -> level records
//   URxx15  High Density Observations (HDOB)  -> level records and rows
//
// with xx one of NT (Atlantic), PN (eastern and central Pacific) and PA
// (western Pacific). Anything else is listed as skipped.
//
// Each message is decoded on its own: its level records are collected and
// kept only when the message was decoded to its end. A message that the
// record layer cannot read (its failure path), a garbled data line or a
// product of unknown layout is listed in `skipped` with its heading, line
// number and the reason, and nothing of it reaches the results.
//
// The decoders keep process-wide state (the sounding table, the record
// counter, the record layer's channels and its ending handler), so calls
// must be serialised: one decode at a time in a process. While a call runs,
// standard error (descriptor 2) is redirected to collect the record layer's
// failure reports, unless the options say otherwise, and the record layer's
// ending handler is replaced. A message that fails ends the way a program
// end does in the record layer: every record channel is closed (and the
// standard ones reconnected), so a caller must not keep record channels
// open across a call; the results come back in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace recon {

// What to decode: one kind of message (the product framing of the first
// three is the classic one: "XXAA" lines start dropsonde messages, WMO
// headings start RECCO and vortex bulletins), or every product.
enum class FeedKind { drop, recco, vortex, hdob, vdm, feed };

class LevelRecords;

struct FeedOptions {
  std::int32_t year = 0;           // two digits, 0-99
  std::int32_t month = 1;          // 1-12
  std::int32_t reference_day = 1;  // date rules of the bulletin decoders
  std::int32_t platform = 0;       // dropsonde platform code
  // Collect the record layer's failure reports (written on descriptor 2)
  // into the skipped entries. A fuzz harness turns this off so that a
  // sanitizer's report stays on standard error.
  bool capture_reports = true;
  // When set, the level records leave the results while the feed runs:
  // after a message that ended well, once they add up to `level_batch`
  // bytes, and the last of them at the end, they are handed to this
  // function and dropped from the results. Memory then stays the size of a
  // batch however long the feed, and a program can write them out as they
  // come. The function runs between messages, with standard error given
  // back to the process (no report it leads to is taken for a message's),
  // and a record layer failure in it ends the process as it would anywhere.
  std::function<void(const LevelRecords&)> level_sink;
  std::size_t level_batch = std::size_t{1} << 18;
};

// One HDOB data line. Latitude north and longitude EAST positive (the GIS
// convention; the level records keep west positive). Absent values are
// missing in the message ("////") or not applicable (the extrapolated
// surface pressure and the D-value exclude each other by the 550 hPa rule).
struct HdobRow {
  int year = 0, month = 0, day = 0;  // four-digit year
  int hour = 0, minute = 0, second = 0;
  std::optional<double> lat, lon;
  std::optional<double> pressure_hpa;    // static pressure
  std::optional<double> height_m;        // geopotential height
  std::optional<double> extrap_slp_hpa;  // static pressure 550 hPa or more
  std::optional<double> d_value_m;       // static pressure below 550 hPa
  std::optional<double> temperature_c, dewpoint_c;
  std::optional<double> wind_dir_deg, wind_speed_kt;
  std::optional<double> peak_fl_wind_kt, sfmr_wind_kt, rain_rate_mmh;
  std::optional<int> qc_position, qc_met;  // the two digits of the QC flags
  std::string aircraft, mission, storm;
  int hdob_number = 0;
  // Values decoded but doubtful: "d_value_4xxx" (a D-value code 4000-4999,
  // read as negative), "speed_999" (a 999 wind speed kept as given).
  std::string suspect;
};

// A bearing, range and (2018 layout) time from the fix.
struct FromFix {
  std::optional<double> bearing_deg, range_nm;
  std::string time;  // HH:MM:SS, empty when not given
};

// One Vortex Data Message. Both layouts fill the same fields; the 2018
// layout adds the outbound maxima and the surface wind at the centre.
struct VdmFix {
  std::string layout;    // "2018" (items A-U) or "1999" (items A-P)
  std::string storm_id;  // "AL052026"; empty when the message has none
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  double lat = 0.0, lon = 0.0;  // north and EAST positive
  std::optional<double> min_slp_hpa;
  bool slp_extrapolated = false;
  std::optional<double> std_level_hpa, std_height_m;
  std::optional<double> sfc_wind_center_dir_deg, sfc_wind_center_kt;  // 2018 item E
  std::optional<double> max_sfc_wind_kt;  // inbound
  FromFix max_sfc_wind_at;
  std::optional<double> max_fl_wind_dir_deg, max_fl_wind_kt;  // inbound
  FromFix max_fl_wind_at;
  std::optional<double> out_max_sfc_wind_kt;  // 2018 only
  FromFix out_max_sfc_wind_at;
  std::optional<double> out_max_fl_wind_dir_deg, out_max_fl_wind_kt;
  FromFix out_max_fl_wind_at;
  std::optional<double> temp_outside_c, temp_outside_alt_m;
  std::optional<double> temp_inside_c, temp_inside_alt_m;
  std::optional<double> dewpoint_inside_c, sst_c;
  std::string eye_character;  // as given ("OPEN W"), empty for NA
  std::string eye_keyword;    // CLOSED, OPEN, ...
  std::string eye_octant;     // N, NE, ... or empty
  std::string eye_shape;      // as given ("C25", "CO8-20", "E270/30/20")
  std::optional<double> eye_diameter_nm, eye_outer_diameter_nm;
  std::optional<double> eye_orientation_deg, eye_major_axis_nm, eye_minor_axis_nm;
  std::string fix_methods, fix_level;  // raw digits
  std::optional<double> nav_accuracy_nm, met_accuracy_nm;
  std::string aircraft, mission, storm;
  std::optional<int> ob;
  // The overall maximum flight-level wind of the remarks.
  std::optional<double> remark_max_fl_wind_kt;
  FromFix remark_max_fl_wind_at;
  std::string remark_max_fl_wind_quadrant;  // older "NE QUAD" form
  std::vector<std::string> remarks;         // every remark line, verbatim
};

struct SkippedMessage {
  std::size_t line = 0;  // line number of the heading (or start line), from 1
  std::string heading;
  std::string reason;
};

// Level records end to end in one text. A day's feed holds tens of
// thousands of them: a string each would cost an allocation each, more
// than formatting the record. Each record reads as a string_view.
class LevelRecords {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const LevelRecords* records, std::size_t k) : records_(records), k_(k) {}
    std::string_view operator*() const { return (*records_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) {
      const const_iterator was = *this;
      ++k_;
      return was;
    }
    bool operator==(const const_iterator& other) const { return k_ == other.k_; }

   private:
    const LevelRecords* records_ = nullptr;
    std::size_t k_ = 0;
  };

  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  // Characters held, over all records.
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const std::string& block : blocks_) n += block.size();
    return n;
  }
  std::string_view operator[](std::size_t k) const {
    const Place& at = places_[k];
    return std::string_view(blocks_[at.block]).substr(at.begin, at.size);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, places_.size()}; }

  void push_back(std::string_view record) {
    if (record.size() > kMaxRecord) throw std::length_error("level record too long");
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < record.size()) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(kBlock, record.size()));
    }
    std::string& block = blocks_.back();
    places_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                       static_cast<std::uint32_t>(block.size()),
                       static_cast<std::uint32_t>(record.size())});
    block.append(record);
  }
  // Drops the records from the `n`th on.
  void truncate(std::size_t n) {
    if (n >= places_.size()) return;
    const Place from = places_[n];
    blocks_.resize(from.block + 1);
    blocks_.back().resize(from.begin);
    places_.resize(n);
  }
  // Copies, for a caller that wants strings of its own.
  std::vector<std::string> strings() const { return {begin(), end()}; }

  bool operator==(const LevelRecords& other) const {
    return size() == other.size() && std::equal(begin(), end(), other.begin());
  }

 private:
  // The records go into blocks that are made once and never moved, so each
  // character is written once, where it stays: one growing text would be
  // copied at every doubling, into fresh pages each time.
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  static constexpr std::size_t kMaxRecord = std::size_t{1} << 30;
  struct Place {
    std::uint32_t block;
    std::uint32_t begin;
    std::uint32_t size;
  };
  std::vector<std::string> blocks_;
  std::deque<Place> places_;  // grown in pieces, never copied
};

struct FeedResult {
  LevelRecords levels;  // level records, in input order of the messages
  std::vector<HdobRow> hdob;
  std::vector<VdmFix> fixes;
  std::vector<SkippedMessage> skipped;
  // Only the single-kind dropsonde, RECCO and vortex modes: products whose
  // heading names no kind the feed knows are not counted as skipped there.
  std::size_t messages = 0;  // messages decoded
};

// Decodes `text` (the whole content of a message file).
FeedResult decode_feed(std::string_view text, FeedKind kind, const FeedOptions& options);

// Writers. Each returns whole lines ended by a line-feed.
std::string hdob_csv(const std::vector<HdobRow>& rows);  // header and one row each
std::string fixes_csv(const std::vector<VdmFix>& fixes);  // header and one row each
std::string fix_line(const VdmFix& fix);                  // the fixed-column line
std::string skipped_line(const SkippedMessage& skipped);  // "line N: HEADING: reason"
// The date and time cells of the CSV tables: "YYYY-MM-DD" and "HH:MM:SS".
std::string date_text(int year, int month, int day);
std::string time_text(int hour, int minute, int second);

}  // namespace recon
