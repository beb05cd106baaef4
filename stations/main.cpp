// stationlists: builds the three reliable-station lists in the working
// directory from "sonde.land.tbl" and "ua_cur.dat".
//
// With no argument the program does exactly that. The only arguments it
// knows are --help and --version; anything else is a usage error that ends
// the program before a single file is opened.
#include <cstdio>
#include <string_view>

#include "records/records.hpp"
#include "stations/stations.hpp"
#include "tcrecon/version.hpp"

namespace {

constexpr const char* kUsage = "usage: stationlists [--help | --version]\n";

constexpr const char* kHelp =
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("stationlists (tcrecon) %s\n", tcrecon::kVersion);
      return 0;
    }
    std::fputs(kUsage, stderr);
    std::fputs("Run 'stationlists --help' for more.\n", stderr);
    return 2;
  }
  stations::stationlists();
  rec::stop();
}
