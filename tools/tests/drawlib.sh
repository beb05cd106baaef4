# shellcheck shell=bash
# Helpers for the drawing tests of the tools (sourced by their test scripts).

fail() { echo "FAIL: $*" >&2; exit 1; }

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
