// trackplan: plans the flight tracks current1.ftk .. current4.ftk found in
// the working directory into turnsN.txt, dropsN.txt, pointsN and hurrlocN.
//
// With no argument the program does exactly that. The only arguments it
// knows are --help and --version; anything else is a usage error that ends
// the program before a single file is opened.
#include "cli/options.hpp"
#include "planner/track.hpp"

namespace {

// What --help prints below the usage line, from a blank line on.
constexpr const char* kHelp =
    "\n"
    "Plans reconnaissance flight tracks into printable mission plans.\n"
    "Run it with no argument in a working directory that holds the track files.\n"
    "\n"
    "Reads:\n"
    "  current1.ftk .. current4.ftk  one flight track each: aircraft, takeoff time and\n"
    "                                title, then one waypoint per record; the run ends\n"
    "                                at the first missing file\n"
    "Writes, for each track N:\n"
    "  turnsN.txt   turn-point table: leg and total distance (nm), elapsed time\n"
    "  dropsN.txt   dropsonde drop table with the elapsed time of each drop\n"
    "  pointsN      every plotted position (must not exist yet)\n"
    "  hurrlocN     the storm centre, longitude east positive\n"
    "and one echo line per position on standard output. A run with fewer than\n"
    "four tracks ends normally by writing the line\n"
    "\" OPEN OR READ OR CITY ERROR IN SUBROUTINE TRACK\" into fort.8.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The track-file format and examples are in the toolkit's README.md (in the\n"
    "source tree, or share/doc/tcrecon/ under the install prefix) and in\n"
    "trackplan(1).\n";

constexpr cli::CommandLine kCommandLine{
    .name = "trackplan", .usage = "usage: trackplan [--help | --version]", .help = kHelp};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = cli::only_standard_options(argc, argv, kCommandLine)) return *status;
  planner::trackplan();
}
