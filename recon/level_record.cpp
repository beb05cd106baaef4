// Level records: keeping or writing them (`out`) and finishing a dropsonde
// sounding (`dropout`).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recon/recon.hpp"
#include "message_input.hpp"
#include "products.hpp"
#include "text_fields.hpp"

namespace recon {

namespace {

constexpr std::string_view kLevelLayout =
    "(I2,1X,F7.0,1X,I4,1X,2(F7.3,1X),3(F6.1,1X),F7.1,2(F6.1,1X),A4)";

// Four characters per tag index, index 0 first.
constexpr std::string_view kTags = "0000MANLSIGLADDLRECOSUPVMWNDTROPDLMW";

// Days of each month for moving a date back one day; leap years are not
// considered (index 0 is December, reached from January).
constexpr std::array<int, 13> kMonthLength = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string_view tag_text(std::int32_t tag_index) {
  if (tag_index >= 1 && tag_index <= 8) return kTags.substr(static_cast<std::size_t>(tag_index) * 4, 4);
  return kTags.substr(0, 4);
}

// Free-form read of a number from a field of a finished record. A blank field
// (the year 00 is written as two blanks) counts as 0. Returns false when the
// field holds no number at all (a field of asterisks).
template <typename T>
bool read_field(const rec::FixedText<80>& record, int first, int count, T& value) {
  T v{};
  const int st = rec::read_list(detail::cols(record.view(), first, count), {v}, rec::kErrEndExit);
  if (st == rec::kEndOfFile) {
    value = T{};
    return true;
  }
  if (st != 0) return false;
  value = v;
  return true;
}

// The launch was on the day before the record's date: move the date
// (yymmdd in columns 4-9) back one day, across month and year ends.
void move_back_one_day(rec::FixedText<80>& record) {
  std::int32_t day = 0;
  if (!read_field(record, 8, 2, day)) return;
  day -= 1;
  if (day != 0) {
    rec::write_text(record.field(8, 2), "(i2.2)", {day});
    return;
  }
  std::int32_t month = 0;
  if (!read_field(record, 6, 2, month)) return;
  month -= 1;
  day = (month >= 0 && month <= 12) ? kMonthLength[static_cast<std::size_t>(month)] : 31;
  if (month == 0) {
    month = 12;
    std::int32_t year = 0;
    if (!read_field(record, 4, 2, year)) return;
    year -= 1;
    if (year < 0) year = 99;
    rec::write_text(record.field(4, 2), "(i2.2)", {year});
  }
  rec::write_text(record.field(6, 2), "(i2.2)", {month});
  rec::write_text(record.field(8, 2), "(i2.2)", {day});
}

// Free-form read of a real field of a finished record, as read_field.
bool read_real_field(const rec::FixedText<80>& record, int first, int count, float& value) {
  if (detail::plain_decimal(record.view().substr(static_cast<std::size_t>(first - 1),
                                                 static_cast<std::size_t>(count)),
                            value)) {
    return true;
  }
  return read_field(record, first, count, value);
}

// Pressure of a table record (columns 33-38). A field too wide for its
// layout holds asterisks; it sorts as 0, after every real level.
float record_pressure(const rec::FixedText<80>& record) {
  float p = 0.0f;
  if (!read_real_field(record, 33, 6, p)) p = 0.0f;
  return p;
}

// Whether the time field (columns 12-15) reads as 0 with "(i4)"; a field
// the record layer cannot read counts as no time.
bool time_is_zero(const rec::FixedText<80>& record) {
  const std::string_view field = record.view().substr(11, 4);
  if (const int zero = detail::plain_int_is_zero(field); zero >= 0) return zero == 1;
  std::int32_t t = -1;
  if (rec::read_text(field, "(i4)", {t}, rec::kErrExit) != 0) t = -1;
  return t == 0;
}

// Writes a finished table record to `unit`, or hands it to the host's sink.
void emit(std::int32_t unit, const rec::FixedText<80>& record) {
  if (LevelRecords* sink = detail::record_sink()) {
    sink->push_back(record.view());
    return;
  }
  rec::write(unit, "(a)", {record});
}

// Formats a level record into a table record: the level layout in two
// statements, one for columns 1-32 (platform, date, time, position) and one
// for columns 33-78 (the level's values and tag), the two blanks after them
// filled by the second. The fields are edited one by one whatever layout
// holds them, so the characters are those of the whole layout. The levels of
// one message share the first part, so it is kept from the record before
// and formatted again only when one of its values changes.
void keep_record(rec::FixedText<80>& record, std::int32_t platform, float date, std::int32_t time,
                 float latitude, float longitude, float pressure, float temperature, float humidity,
                 float height, float u, float v, const rec::FixedText<4>& tag) {
  struct Head {
    std::int32_t platform = 0, time = 0;
    std::uint32_t date = 0, latitude = 0, longitude = 0;  // the bits of the reals
    bool operator==(const Head&) const = default;
  };
  static Head last_head;
  static rec::FixedText<32> last_text;
  static bool have_last = false;
  const Head head{platform, time, std::bit_cast<std::uint32_t>(date),
                  std::bit_cast<std::uint32_t>(latitude), std::bit_cast<std::uint32_t>(longitude)};
  if (!have_last || !(head == last_head)) {
    rec::FixedText<32> text;  // kept only once the statement has finished
    rec::write_text(text, "(I2,1X,F7.0,1X,I4,1X,2(F7.3,1X))",
                    {platform, date, time, latitude, longitude});
    last_text = text;
    last_head = head;
    have_last = true;
  }
  rec::assign_padded(record.field(1, 32), last_text.view());
  rec::write_text(record.field(33, 48), "(3(F6.1,1X),F7.1,2(F6.1,1X),A4)",
                  {pressure, temperature, humidity, height, u, v, tag});
}

}  // namespace

DropData& dropdata() {
  static DropData area;
  return area;
}

void reset_dropdata() { dropdata() = DropData{}; }

Output& output() {
  static Output area;
  return area;
}

void reset_output() { output() = Output{}; }

void out(const std::int32_t& unit, const std::int32_t& platform, const float& date,
         const std::int32_t& time, const float& latitude, const float& longitude,
         const float& pressure, const float& temperature, const float& humidity,
         const float& height, const float& u, const float& v, const std::int32_t& tag_index) {
  const rec::FixedText<4> tag(tag_text(tag_index));
  output().count += 1;
  const bool kept = tag_index <= 3 || tag_index == 6 || tag_index == 7 || tag_index == 8;
  if (!kept) {
    if (LevelRecords* sink = detail::record_sink()) {
      rec::FixedText<78> record;
      rec::write_text(record, kLevelLayout,
                      {platform, date, time, latitude, longitude, pressure, temperature, humidity,
                       height, u, v, tag});
      sink->push_back(record.view());
      return;
    }
    rec::write(unit, kLevelLayout,
               {platform, date, time, latitude, longitude, pressure, temperature, humidity, height,
                u, v, tag});
    return;
  }
  DropData& table = dropdata();
  if (table.n < 0) table.n = 0;
  if (table.n >= kMaxDropRecords) return;  // full: the record is dropped
  table.n += 1;
  keep_record(table.records[static_cast<std::size_t>(table.n - 1)], platform, date, time, latitude,
              longitude, pressure, temperature, humidity, height, u, v, tag);
}

void dropout(const std::int32_t& unit, const std::int32_t& launch_time, const float& latitude,
             const float& longitude) {
  DropData& table = dropdata();
  const int n = std::clamp(table.n, 0, kMaxDropRecords);
  auto& records = table.records;
  std::array<float, kMaxDropRecords> pressure{};

  // Stamping pass: the launch time and the splash position arrive at the end
  // of the message, after every level has been kept. They are the same for
  // every record, so each is formatted once and copied into the records.
  const bool stamp_position = latitude != kNoPosition;
  const bool stamp_time = launch_time <= 2399;
  rec::FixedText<15> position_text;
  rec::FixedText<4> time_text;
  if (n > 0 && stamp_position) {
    rec::write_text(position_text, "(f7.3,1x,f7.3)", {latitude, longitude});
  }
  if (n > 0 && stamp_time) rec::write_text(time_text, "(i4)", {launch_time});
  // Moving a date back depends on nothing but the date's columns 4-9, and
  // the records of a sounding share one date: the last move is reused.
  std::string_view moved_from, moved_to;
  std::array<char, 6> from_text{}, to_text{};
  for (int i = 0; i < n; ++i) {
    auto& r = records[static_cast<std::size_t>(i)];
    pressure[static_cast<std::size_t>(i)] = record_pressure(r);
    if (stamp_position) rec::assign_padded(r.field(17, 15), position_text.view());
    if (stamp_time) {
      // A level stamped 0000 with a launch just before midnight was launched
      // on the day before the message's nominal date.
      if (launch_time > 2300 && time_is_zero(r)) {
        const std::span<char> date = r.field(4, 6);
        if (!moved_from.empty() && std::string_view(date.data(), date.size()) == moved_from) {
          std::copy(moved_to.begin(), moved_to.end(), date.begin());
        } else {
          std::copy(date.begin(), date.end(), from_text.begin());
          move_back_one_day(r);
          std::copy(date.begin(), date.end(), to_text.begin());
          moved_from = std::string_view(from_text.data(), from_text.size());
          moved_to = std::string_view(to_text.data(), to_text.size());
        }
      }
      rec::assign_padded(r.field(12, 4), time_text.view());
    }
  }

  // Stable sort into descending pressure: a record is moved up only past
  // records of strictly lower pressure, so equal pressures keep their
  // decoding order. Markers 1099 (deep-layer mean) and 1070 (surface) lead.
  // The moves are made on record numbers; the records then move once.
  static_assert(kMaxDropRecords <= 256, "record numbers are kept in bytes");
  std::array<std::uint8_t, kMaxDropRecords> order{};
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const auto p_of = [&](int i) { return pressure[static_cast<std::size_t>(i)]; };
  // A free-form read never gives a NaN; should one appear all the same, the
  // moves are made one by one as described.
  bool ordered = true;
  for (int i = 0; i < n; ++i) ordered = ordered && !std::isnan(p_of(i));
  if (ordered) {
    // Among pressures that are all ordered, those moves make exactly the
    // stable descending order; insertion reaches it in one pass over a
    // sounding that is mostly in order already.
    for (int k = 1; k < n; ++k) {
      const float pk = p_of(k);
      const std::uint8_t ok = order[static_cast<std::size_t>(k)];
      int j = k;
      for (; j > 0 && p_of(j - 1) < pk; --j) {
        pressure[static_cast<std::size_t>(j)] = p_of(j - 1);
        order[static_cast<std::size_t>(j)] = order[static_cast<std::size_t>(j - 1)];
      }
      pressure[static_cast<std::size_t>(j)] = pk;
      order[static_cast<std::size_t>(j)] = ok;
    }
  } else {
    for (int i = 0; i < n - 1; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (p_of(j) > p_of(i)) {
          std::rotate(order.begin() + i, order.begin() + j, order.begin() + j + 1);
          std::rotate(pressure.begin() + i, pressure.begin() + j, pressure.begin() + j + 1);
        }
      }
    }
  }
  {
    static std::array<rec::FixedText<80>, kMaxDropRecords> unsorted;
    std::copy(records.begin(), records.begin() + n, unsorted.begin());
    for (int i = 0; i < n; ++i) {
      records[static_cast<std::size_t>(i)] = unsorted[order[static_cast<std::size_t>(i)]];
    }
  }

  rec::FixedText<80> shear;
  if (n > 0) shear = records[0];
  float u200 = kMissing, v200 = kMissing, u850 = kMissing, v850 = kMissing;

  for (int i = 0; i < n; ++i) {
    const auto& r = records[static_cast<std::size_t>(i)];
    const float p = pressure[static_cast<std::size_t>(i)];
    if (p == 200.0f || p == 850.0f) {
      // The whole u and v fields are read, sign column included, so that a
      // component of 100 m/s or more keeps its sign; an unreadable field
      // counts as missing.
      float u = kMissing, v = kMissing;
      if (!read_real_field(r, 61, 6, u)) u = kMissing;
      if (!read_real_field(r, 68, 6, v)) v = kMissing;
      if (p == 200.0f) {
        u200 = u;
        v200 = v;
      } else {
        u850 = u;
        v850 = v;
      }
    }
    emit(unit, r);
  }

  if (u200 != kMissing && v200 != kMissing && u850 != kMissing && v850 != kMissing) {
    // The marker and the three missing values are the same in every shear
    // record: formatted once, then copied (column 39 keeps its character).
    static const auto constant_part = [] {
      rec::FixedText<80> r;
      const float marker = 8520.0f;
      rec::write_text(r.field(33, 6), "(f6.1)", {marker});
      rec::write_text(r.field(40, 21), "(f6.1,1x,f6.1,1x,f7.1)", {kMissing, kMissing, kMissing});
      return r;
    }();
    rec::assign_padded(shear.field(33, 6), constant_part.columns(33, 6));
    rec::assign_padded(shear.field(40, 21), constant_part.columns(40, 21));
    const float du = u200 - u850;
    const float dv = v200 - v850;
    rec::write_text(shear.field(61, 13), "(f6.1,1x,f6.1)", {du, dv});
    rec::assign_padded(shear.field(75, 4), "WSHR");
    emit(unit, shear);
  }
}

}  // namespace recon

namespace recon::detail {

std::string level_text(std::int32_t platform, float date, std::int32_t time, float latitude,
                       float longitude, float pressure, float temperature, float humidity,
                       float height, float u, float v, std::string_view tag) {
  const rec::FixedText<4> tag_text4(tag);
  rec::FixedText<78> record;
  rec::write_text(record, kLevelLayout,
                  {platform, date, time, latitude, longitude, pressure, temperature, humidity,
                   height, u, v, tag_text4});
  return std::string(record.view());
}

}  // namespace recon::detail
