#!/usr/bin/env bash
# trackexport_test.sh CASE TRACKEXPORT TRACKPLAN CHECK SOURCE_DIR
#
# Plans tracks with trackplan in a fresh directory, exports them and reads
# every export back with the OGR checker (export_check), or checks how bad
# plan files and bad arguments are refused.
set -euo pipefail
case_name=$1 exporter=$2 planner=$3 check=$4 src=$5
fixtures="$src/tools/trackexport/tests/fixtures"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Plans the given track files in $work/$2.
plan() {  # plan DIR FILES...
  local dir="$work/$1"
  shift
  mkdir -p "$dir"
  cp "$@" "$dir/"
  (cd "$dir" && "$planner" >/dev/null)
}

# Exports in $1 with the remaining arguments and checks every written file.
export_and_check() {  # export_and_check DIR TRACKS [ARGS...]
  local dir="$work/$1" tracks=$2
  shift 2
  (cd "$dir" && "$exporter" "$@") || { fail "trackexport $* in $dir exited $?"; return; }
  local n f
  for f in kml gpx geojson; do
    for n in $tracks; do
      "$check" "$dir" "track$n.$f" "$n" || fail "track$n.$f"
    done
  done
}

# A plan directory whose exports must all be refused: status 2, a message
# naming the file and line, and no export written.
expect_refused() {  # expect_refused DIR MESSAGE-FRAGMENT [ARGS...]
  local dir="$work/$1" fragment=$2 status=0
  shift 2
  (cd "$dir" && "$exporter" "$@" >"$work/out" 2>"$work/err") || status=$?
  [ "$status" -eq 2 ] || fail "$1: status $status, expected 2"
  grep -qF -- "$fragment" "$work/err" || fail "$1: message lacks '$fragment': $(cat "$work/err")"
  if compgen -G "$dir/track*" >/dev/null; then fail "$1: wrote $(cd "$dir" && echo track*)"; fi
  [ ! -s "$work/out" ] || fail "$1: wrote to standard output"
}

case $case_name in
  mission)
    # The example mission: three tracks, named departure bases, storm-relative
    # points, interpolated drops, a plotted-only point.
    plan mission "$src"/examples/mission/current?.ftk
    export_and_check mission "1 2 3"
    # Every track in one file per format.
    (cd "$work/mission" && "$exporter" --all --format kml,gpx --format geojson) || fail "--all"
    for f in kml gpx geojson; do
      "$check" "$work/mission" "tracks.$f" 1 2 3 || fail "tracks.$f"
    done
    # --format limits what is written.
    plan only "$src"/examples/mission/current1.ftk
    (cd "$work/only" && "$exporter" --format=gpx) || fail "--format=gpx"
    [ "$(cd "$work/only" && echo track*)" = "track1.gpx" ] || fail "--format=gpx wrote $(cd "$work/only" && echo track*)"
    ;;
  dateline)
    # From Honolulu west across 180 and back: GeoJSON cuts the line there,
    # KML and GPX wrap the longitudes; a leg too long for the table's column.
    plan dateline "$fixtures/dateline/current1.ftk"
    export_and_check dateline 1
    grep -q '"MultiLineString"' "$work/dateline/track1.geojson" || fail "date-line GeoJSON line not cut"
    ;;
  south)
    # Southern latitudes, one between 0 and -1 that the tables print without
    # its sign, and a storm centre south of the equator.
    plan south "$fixtures/south/current1.ftk"
    export_and_check south 1
    ;;
  malformed)
    # Each row: file, line number, replacement text, message fragment.
    while IFS='|' read -r file line text fragment; do
      [ -n "$file" ] || continue
      dir="bad_${file}_$line"
      plan "$dir" "$src"/examples/mission/current1.ftk
      sed -i "${line}s/.*/$text/" "$work/$dir/$file"
      expect_refused "$dir" "$fragment"
    done <<'EOF'
points1|3| 26.833 74.6x7|points1:3: unreadable position
points1|4|27.667|points1:4: not a points-file record
points1|2| 48.000 10.000|turns1.txt:17: no position of points1
turns1.txt|18|  2     28 30    72 00                261.    49x.     1:17|turns1.txt:18: unreadable turn row
turns1.txt|2| MISSION PLAN|turns1.txt:2: not the plan header's mission-plan line
drops1.txt|19|  3     27 40    73 20                1;05|drops1.txt:19: not a drop-table row
drops1.txt|18|  3     26 50    74 40                0:53|drops1.txt:18: drop out of sequence
EOF
    # A track whose plan trackplan abandoned (unknown departure base).
    mkdir -p "$work/unknown_base"
    printf '49 1730 UTC lost\nT ATLANTIS\nZ MIAMI\n' >"$work/unknown_base/current1.ftk"
    (cd "$work/unknown_base" && "$planner" >/dev/null)
    expect_refused unknown_base "drops1.txt:1: trackplan abandoned this track"
    # A missing table.
    plan no_drops "$src"/examples/mission/current1.ftk
    rm "$work/no_drops/drops1.txt"
    expect_refused no_drops "drops1.txt: No such file"
    # Nothing planned at all.
    mkdir -p "$work/empty"
    expect_refused empty "no planned track here"
    ;;
  usage)
    plan usage "$src"/examples/mission/current1.ftk
    expect_refused usage "usage: trackexport" --bogus
    expect_refused usage "usage: trackexport" --format shapefile
    expect_refused usage "usage: trackexport" --format
    # An export that cannot take its place (a folder holds the name): status
    # 1 naming the file, and no partial file left behind.
    mkdir "$work/usage/track1.gpx"
    status=0
    (cd "$work/usage" && "$exporter" --format gpx 2>"$work/err") || status=$?
    [ "$status" -eq 1 ] && grep -qF "track1.gpx: cannot replace" "$work/err" || fail "unwritable export: status $status, $(cat "$work/err")"
    if compgen -G "$work/usage/*partial*" >/dev/null; then fail "partial export left behind"; fi
    version=$("$exporter" --version)
    [[ $version =~ ^trackexport\ \(tcrecon\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
    "$exporter" --help | grep -q "trackN.kml" || fail "--help does not name the files it writes"
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
exit $failed
