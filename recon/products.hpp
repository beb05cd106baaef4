// Decoders of the feed's newer products (HDOB, VDM) and the helpers the
// feed host shares with them. Internal to the library.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recon/feed.hpp"
#include "recon/recon.hpp"

namespace recon::detail {

// How one message of a host's loop ended.
enum class MessageEnd { decoded, failed, input_ended };

// Runs one message's `decode` for a host that isolates messages.
// `line_number`: the start line's position in the in-memory input (from 1).
using MessageGuard = std::function<MessageEnd(std::size_t line_number, std::string_view start,
                                              const std::function<void()>& decode)>;

// The loop of `decode_messages`; with a guard each message runs under it and
// a failed one is skipped (in-memory input only).
void decode_loop(MessageKind kind, std::int32_t unit, std::int32_t year, std::int32_t month,
                 std::int32_t reference_day, std::int32_t platform, const MessageGuard* guard);

// Why a message could not be decoded; the host lists it as skipped.
struct DecodeError {
  std::string reason;
};

// The level record text of one level (the 78 characters `out` writes).
std::string level_text(std::int32_t platform, float date, std::int32_t time, float latitude,
                       float longitude, float pressure, float temperature, float humidity,
                       float height, float u, float v, std::string_view tag);

// Blank-separated tokens of a line.
std::vector<std::string_view> tokens(std::string_view line);

// `s` without leading and trailing blanks.
std::string_view trim(std::string_view s);

// Days in a month of the Gregorian calendar.
int days_in_month(int year, int month);

// An HDOB product: `lines` from the heading on (product id line removed).
// Appends one row per data line and one "HDOB" level record per data line
// that holds a measured value. Throws DecodeError.
void decode_hdob(const std::vector<std::string_view>& lines, std::vector<HdobRow>& rows,
                 LevelRecords& levels);

// A VDM product, `lines` from the heading on. `year` (four digits), `month`
// and `reference_day` date the fix's day of month. Throws DecodeError.
VdmFix decode_vdm(const std::vector<std::string_view>& lines, int year, int month,
                  int reference_day);

}  // namespace recon::detail
