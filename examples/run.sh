#!/usr/bin/env bash
# The run command: on a Debian machine, installs what is missing (as root;
# otherwise prints the apt-get line to type and stops), builds the toolkit
# and runs it on the bundled examples, each program in a fresh working
# directory under out/ (the planner refuses to overwrite the plot files of
# an earlier run, so every run starts from empty folders):
#   out/mission    trackplan on examples/mission, and its maps (trackmap)
#   out/stations   stationlists on examples/stations
#   out/messages   recondecode on examples/messages
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source tools/setup/packages.sh
proj_require_packages "${PROJ_PACKAGES_BUILD[@]}" "${PROJ_PACKAGES_TEST[@]}" "${PROJ_PACKAGES_MAPS[@]}" \
  "${PROJ_PACKAGES_EXPORT[@]}" "${PROJ_PACKAGES_PYTHON[@]}"

build="$top/build"
out="$top/out"
mkdir -p "$out"
echo "== building in $build (log: $out/build.log)"
if ! { cmake --preset default &&
       cmake --build --preset default -j"$(nproc)" --target trackplan stationlists recondecode; } \
     >"$out/build.log" 2>&1; then
  tail -n 30 "$out/build.log"
  echo "run.sh: the build failed; the whole log is in $out/build.log" >&2
  exit 1
fi

rm -rf "$out/mission" "$out/stations" "$out/messages"
mkdir -p "$out/mission" "$out/stations" "$out/messages"

# Mission plans: one turn table, drop table, points file and storm file per
# track. With fewer than four track files the run ends by noting the missing
# next track in fort.8, which is the normal way a short mission ends.
cp examples/mission/current?.ftk "$out/mission/"
(cd "$out/mission" && "$build/planner/trackplan" >echo.txt)
(cd "$out/mission" && "$top/tools/trackmap/trackmap" && "$top/tools/trackmap/trackmap" --all) \
  || echo "trackmap could not draw every map"
# KML, GPX and GeoJSON of every track, when GDAL was found at configure time.
if cmake --build "$build" -j"$(nproc)" --target trackexport >/dev/null 2>&1; then
  (cd "$out/mission" && "$build/tools/trackexport/trackexport") || echo "trackexport could not export the tracks"
else
  echo "(exports skipped: install libgdal-dev and reconfigure to write trackN.kml, .gpx, .geojson)"
fi

# Station lists from a month of sounding reports.
cp examples/stations/sonde.land.tbl examples/stations/ua_cur.dat "$out/stations/"
(cd "$out/stations" && "$build/stations/stationlists" >unknown.txt)
(cd "$out/stations" && "$top/tools/stationmap/stationmap") || echo "stationmap could not draw the map"

# Level records of three dropsonde messages of August 2026 (platform 2), and
# a skew-T diagram of each sounding.
cp examples/messages/dropsondes.txt "$out/messages/"
(cd "$out/messages" && "$build/recon/recondecode" drop dropsondes.txt 26 8 25 2 >levels.txt)
(cd "$out/messages" && "$top/tools/soundingplot/soundingplot" levels.txt) || echo "soundingplot could not draw"

for dir in mission stations messages; do
  echo
  echo "Written in $out/$dir:"
  (cd "$out/$dir" && ls -l | tail -n +2)
done
echo
echo "== $out/mission/turns1.txt"
cat "$out/mission/turns1.txt"

# A day of reconnaissance traffic (TEMP DROP, RECCO, HDOB, vortex data and
# supplementary vortex messages, one unknown and one garbled product) decoded
# into level records, HDOB rows, storm-centre fixes and the skipped list.
cmake --build "$build" -j"$(nproc)" --target recondecode >/dev/null
rm -rf "$out/feed"
"$build/recon/recondecode" feed "$top/examples/feed/day.txt" 26 8 29 --out "$out/feed" ||
  echo "(products skipped, see $out/feed/skipped.txt)"
"$build/recon/recondecode" vdm "$top/examples/feed/day.txt" 26 8 29 >"$out/feed/fixes.txt"
echo
echo "== $out/feed/fixes.txt"
cat "$out/feed/fixes.txt"
echo "== $out/feed/skipped.txt"
cat "$out/feed/skipped.txt"
