# shellcheck shell=bash
# Helpers for the drawing tests of the tools (sourced by their test scripts).

fail() { echo "FAIL: $*" >&2; exit 1; }

# scratch_dir NAME: a fresh folder $work, removed when the test ends, that
# also holds the test's own GMT session, so tests running side by side never
# share one.
scratch_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1-test.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export GMT_SESSION_NAME="$1-test$$" GMT_TMPDIR="$work" GMT_USERDIR="$work/gmt-user"
}

# expect_no_gmt DIR PACKAGES TOOL [ARGS...]: TOOL, run in DIR with a PATH
# that offers every program of the real one except gmt, ends with status 2,
# says on standard error how to install PACKAGES, and leaves DIR as it was.
# Its standard error stays in $work/err.
expect_no_gmt() {
  local dir=$1 packages=$2 tool=$3 rc=0 before d f name
  shift 3
  if [[ ! -d $work/no-gmt ]]; then
    mkdir "$work/no-gmt"
    IFS=: read -ra dirs <<<"$PATH"
    for d in "${dirs[@]}"; do
      [[ -d $d ]] || continue
      for f in "$d"/*; do
        name=${f##*/}
        [[ $name == gmt || -e "$work/no-gmt/$name" || ! -x $f ]] && continue
        ln -s "$f" "$work/no-gmt/$name"
      done
    done
  fi
  before=$(ls -lA --time-style=full-iso "$dir")
  (cd "$dir" && PATH="$work/no-gmt" "$tool" "$@" >/dev/null 2>"$work/err") || rc=$?
  [[ $rc -eq 2 ]] || fail "exit status $rc without GMT, expected 2"
  grep -qx "${tool##*/}: install the plotting packages with: apt-get install -y $packages" "$work/err" \
    || fail "no install line: $(cat "$work/err")"
  [[ $(ls -lA --time-style=full-iso "$dir") == "$before" ]] || fail "without GMT, files changed: $(ls -A "$dir")"
}

# need_gmt: exit 77 ("skipped") when GMT or Ghostscript is not installed.
need_gmt() {
  if ! command -v gmt >/dev/null 2>&1 || ! command -v gs >/dev/null 2>&1; then
    echo "GMT or Ghostscript not installed"
    exit 77
  fi
}

# png_size FILE: prints "WIDTH HEIGHT".
png_size() { python3 "$(dirname "${BASH_SOURCE[0]}")/pngpixels.py" size "$1"; }

# to_pixels PAGE_H DPI MAP_X MAP_Y: turns "x y" map coordinates in cm (from
# gmt mapproject -Dc) into pixel positions from the top left of an image
# whose page is PAGE_H cm high and whose map origin sits at MAP_X, MAP_Y cm.
to_pixels() {
  awk -v ph="$1" -v dpi="$2" -v mx="$3" -v my="$4" \
    '{ printf "%.1f %.1f\n", (mx + $1) * dpi / 2.54, (ph - my - $2) * dpi / 2.54 }'
}

# expect_colour FILE RRGGBB WHAT < "px py" lines: every position has a pixel
# of that colour (within 40 per channel) no more than 3 pixels away.
expect_colour() {
  local file=$1 colour=$2 what=$3 pts
  pts=$(tr '\n' ' ')
  # shellcheck disable=SC2086
  python3 "$(dirname "${BASH_SOURCE[0]}")/pngpixels.py" near "$file" "$colour" 40 3 $pts \
    || fail "$what: not drawn where it belongs in $file"
}
