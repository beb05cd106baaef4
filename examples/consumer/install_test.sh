#!/usr/bin/env bash
# Installs the toolkit from a build into a scratch prefix, checks the layout
# of the installed tree, then builds this consumer against it twice, through
# the CMake package and through pkg-config, and compares what each build
# prints with expected_output.txt.
# Usage: install_test.sh BUILD_DIR CXX_COMPILER
set -u
build=$1 cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
messages=$here/../messages/dropsondes.txt

fail=0
failed() { echo "FAILED: $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# Layout: programs, libraries, public headers (internals stay out), package
# files, manual pages.
for f in bin/trackplan bin/stationlists bin/recondecode bin/trackmap \
         lib/libtcrecon_records.a lib/libtcrecon_recon.a lib/libtcrecon_spline.a lib/libtcrecon_metutil.a \
         include/tcrecon/records/records.hpp include/tcrecon/records/fixed_text.hpp \
         include/tcrecon/recon/recon.hpp include/tcrecon/spline/spline.hpp \
         include/tcrecon/metutil/timeconv.hpp include/tcrecon/tcrecon/version.hpp \
         lib/cmake/tcrecon/tcreconConfig.cmake lib/cmake/tcrecon/tcreconConfigVersion.cmake \
         lib/pkgconfig/tcrecon-recon.pc lib/pkgconfig/tcrecon-spline.pc \
         share/man/man1/trackplan.1 share/man/man1/stationlists.1 share/doc/tcrecon/README.md; do
  [ -e "$prefix/$f" ] || failed "not installed: $f"
done
for f in records/detail.hpp records/statement.hpp recon/text_fields.hpp metutil/single_math.hpp; do
  [ ! -e "$prefix/include/tcrecon/$f" ] || failed "internal header installed: $f"
done
for p in trackplan stationlists; do
  [ -x "$prefix/bin/$p" ] && "$prefix/bin/$p" --version | grep -q "^$p (tcrecon) " \
    || failed "installed $p does not answer --version"
done

check_output() {  # check_output LABEL PROGRAM
  (cd "$work" && "$2" "$messages" >"$work/$1.out" 2>"$work/$1.err")
  local rc=$?
  [ "$rc" -eq 0 ] || failed "$1: status $rc"
  [ ! -s "$work/$1.err" ] || failed "$1: standard error: $(cat "$work/$1.err")"
  diff "$here/expected_output.txt" "$work/$1.out" >"$work/$1.diff" \
    || { failed "$1: output differs (expected vs actual)"; head -40 "$work/$1.diff"; }
}

# Through the CMake package.
if cmake -S "$here" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
     >"$work/configure.log" 2>&1 && cmake --build "$work/cmake-build" >"$work/build.log" 2>&1; then
  check_output cmake "$work/cmake-build/consumer"
else
  failed "the consumer does not build with find_package(tcrecon)"
  cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -40
fi

# Through pkg-config.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
if flags=$(pkg-config --cflags --libs tcrecon-recon tcrecon-spline) \
     && "$cxx" "$here/consumer.cpp" $flags -o "$work/consumer-pc"; then
  check_output pkg-config "$work/consumer-pc"
else
  failed "the consumer does not build with pkg-config ($flags)"
fi
exit "$fail"
