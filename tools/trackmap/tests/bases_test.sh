#!/usr/bin/env bash
# trackmap carries its own copy of trackplan's departure-base table (it
# places the bases that turn tables name); this check keeps the copy equal
# to the planner's table, name by name and position by position.
#   bases_test.sh TRACKMAP CITY_SOURCE
set -euo pipefail
planner=$(awk '
  /names = \{/ { on = 1; next } on && /^\};/ { on = 0 }
  on { while (match($0, /"[^"]*"/)) { n[++k] = substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) } }
  /xpos = \{\{/ { pos = 1; next } pos && /^\}\};/ { pos = 0 }
  pos { while (match($0, /\{[0-9.]+f, [0-9.]+f\}/)) {
          s = substr($0, RSTART + 1, RLENGTH - 2); gsub(/f/, "", s); split(s, v, ", ")
          printf "%s %.3f %.3f\n", n[++j], v[1], v[2]; $0 = substr($0, RSTART + RLENGTH) } }' "$2")
copy=$(sed -n '/nb = split("MACDILL/,/, bases, "|")/p' "$1" | tr -d '\\"' |
  sed 's/^ *nb = split(//; s/, bases, |)$//' | tr -d '\n' | sed 's/ *| */|/g; s/^ *//' | tr '|' '\n')
[[ $(wc -l <<<"$planner") -eq 25 ]] || { echo "FAIL: could not read the planner's table"; exit 1; }
if [[ $planner != "$copy" ]]; then
  echo "FAIL: trackmap's base table differs from the planner's:"
  diff <(echo "$planner") <(echo "$copy")
  exit 1
fi
echo ok
