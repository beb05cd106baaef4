// The planner's own steps between the driver, which owns the five files of
// a track, and the reader and tables, which fill them.
#pragma once

#include "planner/track.hpp"

namespace planner {

// Reads the open track file (header, then waypoint records up to 'Z') into
// `plan`, writing the points file, the storm-position file and the echo
// lines on the way. An unknown place name, a storm-relative point before any
// storm centre, or a file that ends before its 'Z' record fails the track; a
// waypoint list that would pass 100 entries stops the program silently.
void read_track(TrackPlan& plan);

// The one failure message of the planner, on the drop-table channel: into
// dropsN.txt when that is open, otherwise into the channel's default file
// fort.8. Then the run ends normally.
[[noreturn]] void fail_track();

}  // namespace planner
