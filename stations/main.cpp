// stationlists: builds the three reliable-station lists in the working
// directory from "sonde.land.tbl" and "ua_cur.dat".
//
// With no argument the program does exactly that. The only arguments it
// knows are --help and --version; anything else is a usage error that ends
// the program before a single file is opened.
#include "cli/options.hpp"
#include "records/records.hpp"
#include "stations/stations.hpp"

namespace {

// What --help prints below the usage line, from a blank line on.
constexpr const char* kHelp =
    "\n"
    "Lists the upper-air stations that launch their soundings reliably.\n"
    "Run it with no argument in a working directory that holds the two inputs.\n"
    "\n"
    "Reads:\n"
    "  sonde.land.tbl  the station table: identifier, WMO number, latitude and\n"
    "                  longitude in hundredths of a degree\n"
    "  ua_cur.dat      the monthly report: one record per station with a mark for\n"
    "                  each sounding made at 00 and 12 UTC of days 1 to 31\n"
    "Writes the latitude and longitude of each station with more than 14\n"
    "soundings at those times (the three files must not exist yet):\n"
    "  stnlist0012     at 00 and 12 UTC\n"
    "  stnlist12       at 12 UTC only\n"
    "  stnlist00       at 00 UTC only\n"
    "and an \"UNKNOWN STATION: \" line on standard output for each reported\n"
    "station the table lacks.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The column layout of both inputs is in the toolkit's README.md (in the\n"
    "source tree, or share/doc/tcrecon/ under the install prefix) and in\n"
    "stationlists(1).\n";

constexpr cli::CommandLine kCommandLine{
    .name = "stationlists", .usage = "usage: stationlists [--help | --version]", .help = kHelp};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = cli::only_standard_options(argc, argv, kCommandLine)) return *status;
  stations::stationlists();
  rec::stop();
}
