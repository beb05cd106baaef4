#!/usr/bin/env bash
# The dew points soundingplot draws agree, to the tenth of a degree it
# prints, with the utility library's dew point for the same temperature and
# humidity: every level of the fixtures with both values, including a
# saturated one (never above the temperature) and very dry ones.
#   dewpoint_test.sh SOUNDINGPLOT DEWPOINT_CHECK LEVELS...
set -euo pipefail
plot=$1 check=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/dewpoint-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Extra levels: saturated, very dry, cold.
cat "$@" >"$work/levels.txt"
cat >>"$work/levels.txt" <<'LEVELS'
 9 260101. 0000  10.000  50.000  900.0   20.0  100.0   -99.0 -99.0  -99.0 SIGL  
 9 260101. 0000  10.000  50.000  800.0   15.0    1.0   -99.0 -99.0  -99.0 SIGL  
 9 260101. 0000  10.000  50.000  300.0  -45.0    0.5   -99.0 -99.0  -99.0 SIGL  
 9 260101. 0000  10.000  50.000  200.0  -60.0   99.9   -99.0 -99.0  -99.0 SIGL  
LEVELS
"$plot" --dry-run "$work/levels.txt" | awk '
  /^sounding / { s = $2 } /^[a-z]/ { h = $0; next }
  h ~ /^dew point/ { print s, $3, $4 }' >"$work/drawn"
# The temperature and humidity of the level the tool used: the first record
# of that sounding and pressure with both values.
awk '{ key = sprintf("sounding_%06d_%04d.png", substr($0, 4, 7), substr($0, 12, 4)) " " sprintf("%.1f", substr($0, 33, 6) + 0)
       t = substr($0, 40, 6) + 0; rh = substr($0, 47, 6) + 0
       if (t != -99 && rh != -99 && !(key in seen)) { seen[key] = 1; print key, t, rh } }' "$work/levels.txt" |
  sort -k1,2 >"$work/inputs"
n=0
while read -r s p td; do
  read -r t rh < <(awk -v s="$s" -v p="$p" '$1 == s && $2 == p { print $3, $4; exit }' "$work/inputs")
  lib=$(echo "$t $rh" | "$check")
  [[ $lib == "$td" ]] || { echo "FAIL: $s at $p hPa: drawn $td, library $lib (T $t, RH $rh)"; exit 1; }
  n=$((n + 1))
done <"$work/drawn"
((n > 0)) || { echo "FAIL: no dew point compared"; exit 1; }
echo "ok: $n dew points"
