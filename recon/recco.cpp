// RECCO decoder: one coded aircraft observation per line, each written at
// once as a "RECO" level record.
//
// Observation line columns: 1-5 indicator 97779 or 95559, 7-8 hour, 9-10
// minute, 14 octant, 15-17 latitude (tenths), 19-21 longitude (tenths,
// hundreds digit dropped), 25-27 flight altitude (decametres), 31-32 wind
// direction (tens of degrees), 33-35 speed (knots, 500 added for a direction
// ending in 5), 37-38 temperature, 39-40 dew point (50 added when negative,
// or "//"), 44 indicator j of what HHH in 45-47 gives.
#include <array>
#include <vector>
#include <string>
#include <string_view>

#include "numeric_base/single_math.hpp"
#include "recon/recon.hpp"
#include "products.hpp"
#include "text_fields.hpp"

namespace recon {

namespace {

using detail::cols;

// Platform code of a bulletin whose aircraft is not named.
constexpr std::int32_t kUnknownAircraft = 0;

// Standard surfaces of the indicator j = 1..7 (hPa).
constexpr std::array<float, 7> sprs = {200.0f, 850.0f, 700.0f, 500.0f, 400.0f, 300.0f, 250.0f};

// Whole degrees Celsius with 50 added below zero.
float signed_degrees(float code) { return code < 50.0f ? code : -(code - 50.0f); }

// Pressure (hPa) of the standard atmosphere at pressure altitude z (m).
float standard_atmosphere(float z) {
  return 1013.25f * numeric::pow_d(1.0f - z / 44331.0f, 5.255882740020752f);
}

// Time, position and wind of an observation line.
void observation_head(std::string_view l, std::int32_t& time, float& lat, float& lon,
                      float& direction, float& speed) {
    std::int32_t hour = 0, minute = 0;
    detail::read_int(l, 7, 2, "(i2)", hour);
    detail::read_int(l, 9, 2, "(i2)", minute);
    time = hour * 100 + minute;

    detail::read_real(l, 15, 3, "(f3.1)", lat);
    detail::read_real(l, 19, 3, "(f3.1)", lon);
    // Octant 1 spans 90-180 W: the dropped hundreds digit is back unless the
    // longitude is in the nineties.
    if (l[13] == '1' && l[18] != '9') lon += 100.0f;

    detail::read_real(l, 31, 2, "(f2.0)", direction);
    detail::read_real(l, 33, 3, "(f3.0)", speed);
    if (speed >= 500.0f) {
      speed -= 500.0f;
      direction += 0.5f;
    }

}

}  // namespace

std::int32_t rtmdew(const Line& line, float& temperature, float& dew_point) {
  const std::string_view l = line.view();
  float tt = 0.0f;
  if (detail::read_real(l, 37, 2, "(f2.0)", tt, rec::kErrExit) != 0) return 1;
  temperature = signed_degrees(tt);
  if (detail::cols_are(l, 39, "//")) {
    // The dew point, when measured, comes on a line of its own; the line
    // after the observation is consumed whatever it holds.
    Line extra;
    if (read_message_line(extra) != 0) return 1;
    dew_point = 0.0f;
    if (detail::starts_with(extra.view(), "DEW")) detail::read_real(extra.view(), 11, 5, "(f5.1)", dew_point);
    return 0;
  }
  float dd = 0.0f;
  if (detail::read_real(l, 39, 2, "(f2.0)", dd, rec::kErrExit) != 0) return 1;
  dew_point = signed_degrees(dd);
  return 0;
}

void rpress(const Line& line, float& pressure, float& height) {
  const std::string_view l = line.view();
  std::int32_t j = 0;
  detail::read_int(l, 44, 1, "(i1)", j);
  float hhh = 0.0f;
  if (j >= 0 && j <= 8) detail::read_real(l, 45, 3, "(f3.0)", hhh);
  pressure = kMissing;
  height = kMissing;
  switch (j) {
    case 0:  // surface: sea-level pressure with the thousands dropped
      pressure = 1070.0f;
      height = hhh < 800.0f ? hhh + 1000.0f : hhh;
      break;
    case 2:  // 850 hPa: metres with the thousands dropped
      pressure = sprs[1];
      height = hhh < 800.0f ? hhh + 1000.0f : hhh;
      break;
    case 3:  // 700 hPa: metres above 3000
      pressure = sprs[2];
      height = hhh + 3000.0f;
      break;
    case 4:
    case 5:
    case 6:  // 500, 400, 300 hPa in decametres
      pressure = sprs[static_cast<std::size_t>(j - 1)];
      height = hhh * 10.0f;
      break;
    case 1:
    case 7:  // 200 and 250 hPa in decametres, the ten-thousands dropped
      pressure = sprs[static_cast<std::size_t>(j - 1)];
      height = hhh * 10.0f;
      if (height < 8500.0f) height += 10000.0f;
      break;
    case 8: {  // flight level with its D-value (decametres, 500 added when negative)
      float alt = 0.0f;
      detail::read_real(l, 25, 3, "(f3.0)", alt);
      const float d = hhh > 500.0f ? -(hhh - 500.0f) : hhh;
      const float z = (alt - d) * 10.0f;
      pressure = standard_atmosphere(z);
      height = z < 0.0f ? z + 500.0f : z;
      break;
    }
    case 9: {  // flight level without a height
      float alt = 0.0f;
      detail::read_real(l, 25, 3, "(f3.0)", alt);
      pressure = standard_atmosphere(alt * 10.0f);
      break;
    }
    default:
      break;
  }
}

void recco(const std::int32_t& unit, const std::int32_t& year, const std::int32_t& month,
           const std::int32_t& reference_day, Line& line) {
  const float date = detail::bulletin_date(line.view(), year, month, reference_day);

  // The aircraft identification line names the operator.
  do {
    if (read_message_line(line) != 0) return;
  } while (detail::blank30(line.view()));
  const std::int32_t platform = detail::platform_code(line.view());

  for (;;) {
    if (read_message_line(line) != 0) return;
    const std::string_view l = line.view();
    if (detail::contains(l, "NNNN")) return;
    if (detail::blank30(l)) continue;
    if (!detail::starts_with(l, "97779") && !detail::starts_with(l, "95559")) return;

    std::int32_t time = 0;
    float lat = 0.0f, lon = 0.0f, direction = 0.0f, speed = 0.0f;
    observation_head(l, time, lat, lon, direction, speed);

    float temperature = kMissing, dew_point = kMissing;
    if (rtmdew(line, temperature, dew_point) == 1) return;
    float pressure = kMissing, height = kMissing;
    rpress(line, pressure, height);
    float humidity = kMissing;
    relhum(pressure, temperature, dew_point, humidity);
    rdstuv(direction, speed, lat, lon);
    out(unit, platform, date, time, lat, lon, pressure, temperature, humidity, height, direction,
        speed, kTagRECO);
  }
}

}  // namespace recon

namespace recon {

namespace {

// One observation of a modern bulletin waiting for the remark line that
// names its aircraft.
struct Pending {
  std::int32_t time = 0;
  float lat = 0.0f, lon = 0.0f, pressure = kMissing, temperature = kMissing, dew_point = kMissing,
        height = kMissing, u = 0.0f, v = 0.0f;
};

// The date number of the day before `date` (yymmdd), across month and
// year ends; years 00-99 are 2000-2099 for February.
float day_before(float date) {
  const std::int32_t n = numeric::int_part(date);
  std::int32_t y = n / 10000, m = n / 100 % 100, d = n % 100;
  if (--d < 1) {
    if (--m < 1) {
      m = 12;
      y = y == 0 ? 99 : y - 1;
    }
    d = detail::days_in_month(2000 + y, m);
  }
  return static_cast<float>(y * 10000 + m * 100 + d);
}

}  // namespace

void mrecco(const std::int32_t& unit, const std::int32_t& year, const std::int32_t& month,
            const std::int32_t& reference_day, Line& line) {
  const float date = detail::bulletin_date(line.view(), year, month, reference_day);
  // The heading's time of sending: an observation timed later than that
  // was made on the day before the heading's day.
  std::int32_t sent = 0;
  const std::int64_t sent_at = detail::col(line.view(), 13) == ' ' ? 16 : 15;
  if (detail::read_int(line.view(), sent_at, 4, "(i4)", sent, rec::kErrExit) != 0) sent = 2400;
  std::vector<Pending> pending;
  bool ended = false;  // an unusable observation ends the observations

  // The aircraft comes after the observations, in "RMK <aircraft> <mission>
  // <storm> OB nn"; the records wait for it.
  auto flush = [&](std::int32_t platform) {
    for (Pending& o : pending) {
      float humidity = kMissing;
      if (o.dew_point != kMissing) relhum(o.pressure, o.temperature, o.dew_point, humidity);
      const float when = o.time > sent ? day_before(date) : date;
      out(unit, platform, when, o.time, o.lat, o.lon, o.pressure, o.temperature, humidity, o.height,
          o.u, o.v, kTagRECO);
    }
    pending.clear();
  };

  for (;;) {
    if (read_message_line(line) != 0) break;
    const std::string_view l = line.view();
    if (detail::contains(l, "NNNN") || detail::is_heading(l)) break;
    if (detail::blank30(l)) continue;
    if (detail::starts_with(l, "RMK")) {
      // The aircraft is the word after RMK; the rule looks at it alone, as
      // the storm name may hold the letters AF too (RAFAEL).
      const std::size_t from = l.find_first_not_of(' ', 3);
      const std::string_view rest = from == std::string_view::npos ? std::string_view() : l.substr(from);
      flush(detail::platform_code(rest.substr(0, rest.find(' '))));
      continue;
    }
    if (detail::starts_with(l, "DEW") && !pending.empty()) {
      // The dew point of an observation coded "//", on a line of its own.
      detail::read_real(l, 11, 5, "(f5.1)", pending.back().dew_point);
      continue;
    }
    if (ended || (!detail::starts_with(l, "97779") && !detail::starts_with(l, "95559"))) continue;

    Pending o;
    float direction = 0.0f, speed = 0.0f;
    observation_head(l, o.time, o.lat, o.lon, direction, speed);
    float tt = 0.0f;
    if (detail::read_real(l, 37, 2, "(f2.0)", tt, rec::kErrExit) != 0) {
      ended = true;
      continue;
    }
    o.temperature = signed_degrees(tt);
    if (!detail::cols_are(l, 39, "//")) {
      float dd = 0.0f;
      if (detail::read_real(l, 39, 2, "(f2.0)", dd, rec::kErrExit) != 0) {
        ended = true;
        continue;
      }
      o.dew_point = signed_degrees(dd);
    }
    rpress(line, o.pressure, o.height);
    rdstuv(direction, speed, o.lat, o.lon);
    o.u = direction;
    o.v = speed;
    pending.push_back(o);
  }
  // Observations that no remark line followed: the aircraft is unknown.
  flush(kUnknownAircraft);
}

}  // namespace recon
