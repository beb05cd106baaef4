// recondecode KIND FILE YEAR MONTH REFDAY [PLATFORM] [--csv] [--out DIR]
//
// Decodes the reconnaissance messages of a file as it arrives from the
// communications line. KIND drop, recco or vortex decodes every message of
// that kind into level records on standard output; hdob writes a level
// record per HDOB data line (a CSV table with --csv); vdm a fix line per
// Vortex Data Message (a CSV table with --csv); feed decodes every product
// it recognises into DIR/levels.txt, hdob.csv, fixes.csv and skipped.txt.
// YEAR has two digits; REFDAY is the reference day of the date rules;
// PLATFORM is the dropsonde platform code (default 0).
//
// A message that cannot be decoded is skipped (a note on standard error,
// or a line of skipped.txt) and the run goes on. Exit status 0, 1 when a
// message was skipped, 2 for a usage error.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "records/records.hpp"
#include "recon/feed.hpp"

namespace {

std::optional<std::int32_t> parse_int(std::string_view s, std::int32_t low, std::int32_t high) {
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return std::nullopt;
  return v;
}

std::optional<recon::FeedKind> parse_kind(std::string_view s) {
  if (s == "drop") return recon::FeedKind::drop;
  if (s == "recco") return recon::FeedKind::recco;
  if (s == "vortex") return recon::FeedKind::vortex;
  if (s == "hdob") return recon::FeedKind::hdob;
  if (s == "vdm") return recon::FeedKind::vdm;
  if (s == "feed") return recon::FeedKind::feed;
  return std::nullopt;
}

constexpr std::string_view kFullUsage =
    "usage: recondecode drop|recco|vortex|hdob|vdm|feed FILE YEAR(00-99) MONTH(1-12) REFDAY(1-31) "
    "[PLATFORM(0-99)] [--csv] [--out DIR]\n"
    "       recondecode --help | --version";

// What --help prints below the usage.
constexpr std::string_view kHelp =
    "\nDecodes aircraft reconnaissance messages (TEMP DROP, RECCO, supplementary vortex,\n"
    "HDOB and Vortex Data Messages) from FILE.\n"
    "  drop, recco, vortex  level records of every message of that kind on standard output\n"
    "  hdob                 one level record per HDOB data line (--csv: a CSV table)\n"
    "  vdm                  one fix line per Vortex Data Message (--csv: a CSV table)\n"
    "  feed                 every product of a day's traffic into DIR (--out DIR):\n"
    "                       levels.txt, hdob.csv, fixes.csv and skipped.txt\n"
    "A message that cannot be decoded is skipped and the run goes on; exit status 0,\n"
    "1 when a message was skipped, 2 for a usage error. The README has more.\n";

// A bad command line gets the usage alone, without the --help hint.
constexpr cli::CommandLine kCommandLine{
    .name = "recondecode", .usage = kFullUsage, .help = kHelp, .hint = false};

// The usage of the three original kinds keeps its one line; a call that
// uses the newer kinds or options is shown the whole usage.
constexpr cli::CommandLine kClassicCommandLine{
    .name = "recondecode",
    .usage = "usage: recondecode drop|recco|vortex FILE YEAR(00-99) MONTH(1-12) REFDAY(1-31) [PLATFORM(0-99)]",
    .help = kHelp,
    .hint = false};

int finish(int status) {
  rec::close_all();
  return status;
}

int usage(bool full) { return finish(cli::bad_usage(full ? kCommandLine : kClassicCommandLine)); }

void put(std::string_view text) {
  // Whole lines, each ended by a line-feed.
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    rec::write(rec::kStdout, "(a)", {text.substr(0, eol)});
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> positional;
  bool csv = false;
  std::optional<std::string> out_dir;
  bool bad = false, newer = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view a = argv[k];
    if (const auto status = cli::standard_option(kCommandLine, a)) return finish(*status);
    if (a == "--csv") {
      csv = true;
      newer = true;
    } else if (a == "--out") {
      newer = true;
      if (k + 1 >= argc) {
        bad = true;
        break;
      }
      out_dir = argv[++k];
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      bad = true;
      newer = true;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) return usage(newer);
  const auto kind = parse_kind(positional[0]);
  if (kind && (*kind == recon::FeedKind::hdob || *kind == recon::FeedKind::vdm || *kind == recon::FeedKind::feed)) {
    newer = true;
  }
  if (bad || positional.size() < 5 || positional.size() > 6) return usage(newer);
  const auto year = parse_int(positional[2], 0, 99);
  const auto month = parse_int(positional[3], 1, 12);
  const auto reference_day = parse_int(positional[4], 1, 31);
  const auto platform = positional.size() == 6 ? parse_int(positional[5], 0, 99) : std::optional<std::int32_t>(0);
  if (!kind || !year || !month || !reference_day || !platform) return usage(newer);
  const bool is_feed = *kind == recon::FeedKind::feed;
  if (csv && *kind != recon::FeedKind::hdob && *kind != recon::FeedKind::vdm) return usage(true);
  if (is_feed != out_dir.has_value()) return usage(true);

  // A missing file ends the run with the failure report naming it.
  const std::string file(positional[1]);
  rec::open(12, file, "OLD");
  rec::close(12);
  // Read in one piece into room of the file's size (a growing buffer would
  // be copied at every doubling), then whatever that size did not cover, in
  // blocks: a file that grew meanwhile, or one that cannot tell its size.
  std::ifstream in(file, std::ios::binary);
  std::string text;
  std::error_code size_unknown;
  const std::uintmax_t size = std::filesystem::file_size(file, size_unknown);
  if (!size_unknown && size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in) {
    std::ostringstream rest;
    rest << in.rdbuf();
    text += std::move(rest).str();
  }

  recon::FeedOptions options;
  options.year = *year;
  options.month = *month;
  options.reference_day = *reference_day;
  options.platform = *platform;
  const bool levels_out =
      !is_feed && *kind != recon::FeedKind::vdm && !(*kind == recon::FeedKind::hdob && csv);
  if (levels_out) {
    // Level records go out as the feed runs, a batch at a time, rather
    // than all held until its end: a day's feed is megabytes of them, and
    // memory touched once for each costs more than writing them. Each batch
    // is written out whole before the next message starts.
    options.level_sink = [](const recon::LevelRecords& levels) {
      for (const std::string_view l : levels) rec::write_record(rec::kStdout, l);
      rec::flush(rec::kStdout);
    };
  }
  const recon::FeedResult result = recon::decode_feed(text, *kind, options);

  if (is_feed) {
    const std::filesystem::path dir(*out_dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string levels, skipped;
    for (const std::string_view l : result.levels) {
      levels += l;
      levels += '\n';
    }
    for (const recon::SkippedMessage& s : result.skipped) skipped += recon::skipped_line(s);
    const bool ok = write_file(dir / "levels.txt", levels) && write_file(dir / "hdob.csv", recon::hdob_csv(result.hdob)) &&
                    write_file(dir / "fixes.csv", recon::fixes_csv(result.fixes)) &&
                    write_file(dir / "skipped.txt", skipped);
    if (!ok) {
      rec::write(rec::kStderr, "(a,a)", {"recondecode: cannot write into ", *out_dir});
      rec::close_all();
      return 1;
    }
  } else {
    if (*kind == recon::FeedKind::vdm) {
      if (csv) {
        put(recon::fixes_csv(result.fixes));
      } else {
        for (const recon::VdmFix& f : result.fixes) put(recon::fix_line(f));
      }
    } else if (*kind == recon::FeedKind::hdob && csv) {
      put(recon::hdob_csv(result.hdob));
    } else {
      for (const std::string_view l : result.levels) rec::write(rec::kStdout, "(a)", {l});
    }
    for (const recon::SkippedMessage& s : result.skipped) {
      std::string note = "recondecode: skipped " + recon::skipped_line(s);
      note.pop_back();
      rec::write(rec::kStderr, "(a)", {note});
    }
  }
  rec::close_all();
  return result.skipped.empty() ? 0 : 1;
}
