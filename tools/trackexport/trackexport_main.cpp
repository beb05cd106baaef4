// trackexport: exports the tracks trackplan planned in the working directory
// to KML, GPX and GeoJSON, for globe viewers, navigation software and GIS.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <cpl_error.h>
#include <gdal.h>

#include "cli/options.hpp"
#include "export.hpp"
#include "plan_files.hpp"
#include "records/records.hpp"

namespace {

// trackplan plans at most four tracks, current1.ftk to current4.ftk.
constexpr int kMaxTracks = 4;

// What --help prints below the usage line.
constexpr const char* kHelp =
    "Run in a directory where trackplan has run. For each planned track N it reads\n"
    "pointsN, hurrlocN, turnsN.txt and dropsN.txt and writes trackN.kml, trackN.gpx\n"
    "and trackN.geojson: the flown track as a line, the turn points and drop points\n"
    "with number, elapsed time and leg and total distance, the departure bases by\n"
    "name and the storm centre, named after the mission title of the plan.\n"
    "\n"
    "  --format F  write only format F (kml, gpx or geojson); repeat the option or\n"
    "              give a comma list (kml,gpx) for several; default all three\n"
    "  --all       write one file per format with every track (tracks.kml ...)\n"
    "  --help      print this help\n"
    "  --version   print the version\n"
    "\n"
    "A plan file that does not read as trackplan writes it is named with its line\n"
    "on standard error, exit status 2, and no file is written. The README has more.\n";

// A bad command line gets the usage line alone.
constexpr cli::CommandLine kCommandLine{
    .name = "trackexport",
    .usage = "usage: trackexport [--format kml|gpx|geojson]... [--all]",
    .help = kHelp,
    .hint = false};

// Writes the line to standard error through the record writer, not through stdio, so every exit
// from main goes through finish, which closes the record units.
void say(std::string_view line) { rec::write(rec::kStderr, "(a)", {line}); }

// Closes every record unit before handing back the status; each return in main is wrapped in it.
int finish(int status) {
  rec::close_all();
  return status;
}

int usage() { return finish(cli::bad_usage(kCommandLine)); }

// Appends each comma-separated name in list to formats, keeping first-seen order and skipping
// repeats: "gpx,kml,gpx" appends gpx, then kml. Returns false at the first unknown or empty name,
// such as the empty tail of "kml,", with the names before it already added.
bool add_formats(std::string_view list, std::vector<trackexport::Format>& formats) {
  while (true) {
    const auto comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    trackexport::Format format;
    if (name == "kml") {
      format = trackexport::Format::kml;
    } else if (name == "gpx") {
      format = trackexport::Format::gpx;
    } else if (name == "geojson") {
      format = trackexport::Format::geojson;
    } else {
      return false;
    }
    bool seen = false;
    for (auto f : formats) seen = seen || f == format;
    if (!seen) formats.push_back(format);
    // The last name has no comma after it, so this is where the loop ends.
    if (comma == std::string_view::npos) return true;
    // Drops the name just read and its comma, leaving the rest of the list.
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<trackexport::Format> formats;
  bool all = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // When the shared option handler returns a status for this argument, main ends with that
    // status.
    if (const auto status = cli::standard_option(kCommandLine, arg)) return finish(*status);
    if (arg == "--all") {
      all = true;
    } else if (arg == "--format" && i + 1 < argc) {
      if (!add_formats(argv[++i], formats)) return usage();
    } else if (arg.starts_with("--format=")) {
      // Skips the nine characters of "--format=" to reach the list.
      if (!add_formats(arg.substr(9), formats)) return usage();
    } else {
      return usage();
    }
  }
  if (formats.empty()) {
    formats = {trackexport::Format::kml, trackexport::Format::gpx, trackexport::Format::geojson};
  }

  // Every plan file is read and checked before the first file is written.
  std::vector<trackexport::PlannedTrack> tracks;
  try {
    // Tracks are taken from 1 upward, and reading stops at the first N with no points file, so
    // plans for 1, 2 and 4 yield tracks 1 and 2 only.
    for (int n = 1; n <= kMaxTracks && trackexport::track_was_planned(n); ++n) {
      tracks.push_back(trackexport::read_planned_track(n));
    }
  } catch (const trackexport::PlanError& e) {
    say(std::string("trackexport: ") + e.what());
    return finish(2);
  }
  // Without points1, the loop above takes nothing.
  if (tracks.empty()) {
    say("trackexport: no planned track here (points1 is missing); run trackplan first");
    return finish(2);
  }

  GDALAllRegister();
  // GDAL's own messages stay quiet; a failure is reported below with its text.
  CPLSetErrorHandler(CPLQuietErrorHandler);
  try {
    // Formats are written in the order given. An exception from any write stops the remaining
    // writes and exits with status 1, distinct from the status 2 for plan-file errors.
    for (const auto format : formats) {
      const std::string ext = trackexport::extension(format);
      if (all) {
        trackexport::write_export(tracks, format, "tracks." + ext);
      } else {
        for (const auto& t : tracks) {
          // Each track is exported alone and named after its own number: track 2 in GPX goes to
          // track2.gpx.
          trackexport::write_export({t}, format, "track" + std::to_string(t.track) + "." + ext);
        }
      }
    }
  } catch (const std::exception& e) {
    say(std::string("trackexport: ") + e.what());
    return finish(1);
  }
  return finish(0);
}
