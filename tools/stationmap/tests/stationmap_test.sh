#!/usr/bin/env bash
# Draws the station map of a directory of lists (exit 77, "skipped", without
# GMT) and checks the image: its size, one station of each list in its
# symbol's colour where GMT projects it, and the missing-GMT message.
#   stationmap_test.sh STATIONMAP DIR
set -euo pipefail
stationmap=$1
fixture=$2
# shellcheck source=../../tests/drawlib.sh
source "$(dirname "$0")/../../tests/drawlib.sh"
scratch_dir stationmap

mkdir "$work/run"
cp -a "$fixture/." "$work/run/"
expect_no_gmt "$work/run" "gmt gmt-gshhg-low ghostscript" "$stationmap"

need_gmt
(cd "$work/run" && "$stationmap" >/dev/null) || fail "stationmap failed on the fixture"
png=$work/run/stations.png
[[ $(png_size "$png") == "748 615" ]] || fail "stations.png has size $(png_size "$png")"

(cd "$work/run" && "$stationmap" --dry-run) >"$work/dry"
region=$(sed -n 's/^region //p' "$work/dry")
proj=$(sed -n 's/^projection //p' "$work/dry")
first() {  # first K: the first station of list K
  awk -v k="$1" '/^stnlist/ { n++; getline; if (n == k) print; }' "$work/dry"
}
check() {  # check K COLOUR
  first "$1" | gmt mapproject -R"$region" -J"$proj" -Dc | to_pixels 15.6 100 1.8 2.4 |
    expect_colour "$png" "$2" "first station of list $1"
}
check 1 228b22
check 2 4169e1
check 3 ff8c00
echo "ok"
