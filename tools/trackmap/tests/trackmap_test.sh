#!/usr/bin/env bash
# Whole-program checks of trackmap that cannot be byte-for-byte golden runs:
#   trackmap_test.sh no_gmt TRACKMAP     the missing-GMT message (always runs)
#   trackmap_test.sh draw TRACKMAP DIR   drawing the fixture DIR (exit 77,
#                                        "skipped", when GMT is not installed)
set -euo pipefail
what=$1
trackmap=$2
# shellcheck source=../../tests/drawlib.sh
source "$(dirname "$0")/../../tests/drawlib.sh"
scratch_dir trackmap

case $what in
no_gmt)
  mkdir "$work/run"
  printf ' 25.790 80.290 T\n' >"$work/run/points1"
  expect_no_gmt "$work/run" "gmt gmt-gshhg-low ghostscript" "$trackmap"
  grep -q "GMT (the program 'gmt') is not installed" "$work/err" || fail "no missing-GMT message: $(cat "$work/err")"
  ;;
draw)
  fixture=$3
  need_gmt
  mkdir "$work/run"
  cp -a "$fixture/." "$work/run/"
  (cd "$work/run" && "$trackmap" >/dev/null) || fail "trackmap failed on the fixture"
  (cd "$work/run" && "$trackmap" --all >/dev/null) || fail "trackmap --all failed on the fixture"
  # Every map has the fixed page size (19 x 17.6 cm at 100 dpi) and nothing
  # else (GMT session files, temporary PostScript) is left in the directory.
  for png in track1.png track2.png track3.png; do
    [[ $(png_size "$work/run/$png") == "748 693" ]] || fail "$png has size $(png_size "$work/run/$png")"
  done
  # The all-tracks map has a deeper legend (19 x 18.8 cm).
  [[ $(png_size "$work/run/tracks.png") == "748 741" ]] || fail "tracks.png has size $(png_size "$work/run/tracks.png")"
  expected=$( (cd "$fixture" && ls; printf '%s\n' track1.png track2.png track3.png tracks.png) | sort)
  [[ $(cd "$work/run" && ls | sort) == "$expected" ]] || fail "unexpected files: $(ls "$work/run")"

  # Marks where they belong: the positions the dry run hands GMT, projected
  # with the map's own region and width onto the image.
  (cd "$work/run" && "$trackmap" --dry-run) >"$work/dry"
  section() {  # section TRACK HEADING: the data lines under HEADING
    awk -v t="track $1" -v h="$2" '/^track / { in_t = ($0 == t) }
      in_t && /^[a-z]/ { in_h = (index($0, h) == 1); next } in_t && in_h' "$work/dry"
  }
  pixels() {  # pixels TRACK: "lon lat ..." lines to pixel positions
    local region width
    region=$(awk -v t="track $1" '$0 == t { getline; print $2; exit }' "$work/dry")
    width=$(awk -v t="track $1" '$0 == t { getline; getline; print $2; exit }' "$work/dry")
    cut -d' ' -f1,2 | gmt mapproject -R"$region" -JM"${width}c" -Dc | to_pixels 17.6 100 2 3.2
  }
  section 1 storm | pixels 1 | expect_colour "$work/run/track1.png" ff0000 "storm centre"
  section 1 drops | sed -n '1p;7p;10p' | pixels 1 | expect_colour "$work/run/track1.png" ff8c00 "drops 1, 7, 10"
  section 1 bases | pixels 1 | expect_colour "$work/run/track1.png" 000000 "base MIAMI"
  # Turn 2 of track 3 (an 'F' point) is a turn point and no drop.
  section 3 "turn points" | sed -n 3p | pixels 3 | expect_colour "$work/run/track3.png" 0000ff "turn 2 of track 3"
  # An open-sea position off the track stays sea blue (no stray marks).
  echo "-62 21" | pixels 1 | expect_colour "$work/run/track1.png" cae1ff "open sea"

  # The all-tracks map: the storm, and the first drop of track 2 (listed
  # second in the dry run), projected with that map's region.
  (cd "$work/run" && "$trackmap" --all --dry-run) >"$work/dry-all"
  all_region=$(sed -n 's/^region //p' "$work/dry-all")
  all_width=$(sed -n 's/^width //p' "$work/dry-all")
  all_pixels() { gmt mapproject -R"$all_region" -JM"${all_width}c" -Dc | to_pixels 18.8 100 2 4.4; }
  awk '/^storm/ { getline; print }' "$work/dry-all" | all_pixels |
    expect_colour "$work/run/tracks.png" ff0000 "storm centre on the all-tracks map"
  awk '/^drops/ { n++; getline; if (n == 2) print }' "$work/dry-all" | all_pixels |
    expect_colour "$work/run/tracks.png" ff8c00 "first drop of track 2 on the all-tracks map"

  # A later run in which track 1 can no longer be drawn: its old image goes,
  # track 2 is redrawn, and the run reports the failure.
  cd "$work/run"
  : >points1
  touch -d '2000-01-01' track2.png
  rc=0
  "$trackmap" >/dev/null 2>"$work/err" || rc=$?
  [[ $rc -eq 1 ]] || fail "exit status $rc, expected 1"
  [[ ! -e track1.png ]] || fail "outdated track1.png left in place"
  [[ track2.png -nt points2 ]] || fail "track2.png not redrawn"

  # A GMT step that fails half-way must not yield an image without its track.
  mkdir "$work/bin"
  printf '#!/bin/sh\n[ "$1" = plot ] && { echo "plot: simulated failure" >&2; exit 1; }\nexec %q "$@"\n' \
    "$(command -v gmt)" >"$work/bin/gmt"
  chmod +x "$work/bin/gmt"
  rc=0
  PATH="$work/bin:$PATH" "$trackmap" >/dev/null 2>"$work/err" || rc=$?
  [[ $rc -eq 1 ]] || fail "exit status $rc with a failing GMT step, expected 1"
  [[ ! -e track2.png ]] || fail "track2.png left after a failing GMT step"
  grep -q "track 2: GMT failed to draw the map" "$work/err" || fail "no GMT failure message: $(cat "$work/err")"
  grep -q "simulated failure" "$work/err" || fail "GMT's own message not shown"
  ;;
*)
  fail "unknown check $what"
  ;;
esac
echo "ok: $what"
