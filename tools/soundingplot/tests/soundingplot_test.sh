#!/usr/bin/env bash
# Checks the missing-GMT message, then draws the soundings of a level-record
# file (exit 77, "skipped", without GMT) and checks one image: its size, and
# the temperature, dew-point and wind-barb marks at the diagram positions the
# dry run gives for them.
#   soundingplot_test.sh SOUNDINGPLOT LEVELS
set -euo pipefail
plot=$1
levels=$2
# shellcheck source=../../tests/drawlib.sh
source "$(dirname "$0")/../../tests/drawlib.sh"
scratch_dir soundingplot
cd "$work"

mkdir run
expect_no_gmt "$work/run" "gmt ghostscript" "$plot" "$levels"

need_gmt
"$plot" "$levels" >/dev/null || fail "soundingplot failed"
png=sounding_260831_1148.png
[[ $(png_size "$png") == "670 764" ]] || fail "$png has size $(png_size "$png")"
[[ $(ls sounding_*.png | wc -l) -eq 3 ]] || fail "expected three images: $(ls)"

"$plot" --dry-run "$levels" >dry
section() {  # section HEADING: data lines under HEADING for the 1148 sounding
  awk -v h="$1" '/^sounding / { on = ($2 == "sounding_260831_1148.png") }
    on && /^[a-z]/ { in_h = (index($0, h) == 1); next } on && in_h' dry
}
pixels() { cut -d' ' -f1,2 | gmt mapproject -R0/12/0/15 -JX12c/15c -Dc | to_pixels 19.4 100 1.8 2.6; }
# 500 and 300 hPa: temperature red, dew point green (well apart there).
section temperature | awk '$3 == 500 || $3 == 300' | pixels | expect_colour "$png" ff0000 "temperature"
section "dew point" | awk '$3 == 500 || $3 == 300' | pixels | expect_colour "$png" 00a000 "dew point"
# The foot of each wind barb, right of the diagram, is black.
section winds | head -3 | pixels | expect_colour "$png" 000000 "wind barbs"
echo ok
