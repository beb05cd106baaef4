#!/usr/bin/env bash
# Draws the station map of a directory of lists (exit 77, "skipped", without
# GMT) and checks the image: its size, one station of each list in its
# symbol's colour where GMT projects it, and the missing-GMT message.
#   stationmap_test.sh STATIONMAP DIR
set -euo pipefail
stationmap=$1
fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/drawlib.sh
source "$here/../../tests/drawlib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/stationmap-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export GMT_SESSION_NAME="stationmap-test$$" GMT_TMPDIR="$work" GMT_USERDIR="$work/gmt-user"

# Without gmt on the PATH: status 2, the install line, nothing written.
mkdir "$work/bin" "$work/run"
for p in bash awk sed head tr cat mktemp rm dirname od env; do ln -s "$(command -v $p)" "$work/bin/$p"; done
cp -a "$fixture/." "$work/run/"
rc=0
(cd "$work/run" && PATH="$work/bin" "$stationmap" >/dev/null 2>"$work/err") || rc=$?
[[ $rc -eq 2 ]] || fail "exit status $rc without GMT, expected 2"
grep -qx "stationmap: install the plotting packages with: apt-get install -y gmt gmt-gshhg-low ghostscript" "$work/err" \
  || fail "no install line: $(cat "$work/err")"
[[ ! -e "$work/run/stations.png" ]] || fail "stations.png written without GMT"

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
