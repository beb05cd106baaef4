// The program's driver: for each of the four tracks, the five files are
// opened, the track is read and planned, and the files are closed.
#include <span>

#include "planner/track.hpp"
#include "records/records.hpp"
#include "track_files.hpp"

namespace planner {

void fail_track() {
  rec::write_list(kDropsUnit, {" OPEN OR READ OR CITY ERROR IN SUBROUTINE TRACK"});
  rec::stop();
}

void trackdis(int track_number, const rec::FixedText<12>& track_file) {
  TrackPlan plan;
  plan.file_name = track_file;

  rec::FixedText<10> turns_name;
  rec::FixedText<10> drops_name;
  rec::FixedText<7> points_name;
  rec::FixedText<8> hurrloc_name;
  rec::write_text(turns_name, "(\"turns\",I1.1,\".txt\")", {track_number});
  rec::write_text(drops_name, "(\"drops\",I1.1,\".txt\")", {track_number});
  rec::write_text(points_name, "(\"points\",I1.1)", {track_number});
  rec::write_text(hurrloc_name, "(\"hurrloc\",I1.1)", {track_number});

  if (rec::open(kTrackUnit, track_file, "OLD", rec::kErrExit) != 0 ||
      rec::open(kTurnsUnit, turns_name, "UNKNOWN", rec::kErrExit) != 0 ||
      rec::open(kDropsUnit, drops_name, "UNKNOWN", rec::kErrExit) != 0 ||
      rec::open(kPointsUnit, points_name, "NEW", rec::kErrExit) != 0 ||
      rec::open(kHurrlocUnit, hurrloc_name, "NEW", rec::kErrExit) != 0) {
    fail_track();
  }

  read_track(plan);
  write_plan(plan);
  // The points file stays open until the next track's open replaces it (or
  // the program ends); the storm-position file is closed by the reader once
  // it holds the first storm centre.
  rec::close(kTrackUnit);
  rec::close(kTurnsUnit);
  rec::close(kDropsUnit);
}

void trackplan() {
  for (int n = 1; n <= 4; ++n) {
    rec::FixedText<12> name("current .ftk");
    // The track number goes into the 8th character, a one-character record.
    rec::write_text(std::span<char>(name.data() + 7, 1), "(i1)", {n});
    trackdis(n, name);
  }
  rec::stop();
}

}  // namespace planner
