# The Debian packages the toolkit needs, kept in one place, and the check that
# installs them. Sourced by examples/run.sh, tests/run.sh and .ci/run.
#
# Add a package to the group that needs it; a script asks for the groups it
# uses, for example
#   proj_require_packages "${PROJ_PACKAGES_BUILD[@]}" "${PROJ_PACKAGES_MAPS[@]}"

# Compiler and build system.
PROJ_PACKAGES_BUILD=(g++ cmake make)
# Unit tests, benchmarks, the installed-package test (pkg-config), and the
# pixel checks of the drawn pictures (python3); reference LAPACK is the
# anchor of the inversion benchmark only, never linked into a program.
PROJ_PACKAGES_TEST=(libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev pkg-config python3)
# Map drawing (tools/trackmap): GMT, its coastlines, and Ghostscript for PNG.
PROJ_PACKAGES_MAPS=(gmt gmt-gshhg-low ghostscript)
# Track export to KML, GPX and GeoJSON (tools/trackexport): GDAL/OGR, and its
# command-line tools for reading files back.
PROJ_PACKAGES_EXPORT=(libgdal-dev gdal-bin)
# The Python module (python/): Debian's interpreter with its headers, numpy
# and pybind11; pytest and pandas for its tests.
PROJ_PACKAGES_PYTHON=(python3-dev python3-pybind11 python3-numpy python3-pytest python3-pandas)
# Fuzz targets: clang with the libFuzzer and sanitizer runtimes.
PROJ_PACKAGES_FUZZ=(clang-14 libclang-rt-14-dev)

# proj_missing_packages PKG...: prints the packages of the list that are not
# installed, one line, in the order given.
proj_missing_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[*]}"
}

# proj_require_packages PKG...: returns when every package is installed. As
# root, installs the missing ones with apt-get (package lists refreshed once
# per shell). Otherwise prints the command to type on standard error and
# returns 1 at once, installing nothing.
proj_require_packages() {
  local missing
  missing=$(proj_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    {
      echo "$0: these Debian packages are missing: $missing"
      echo "Install them with the following command, then run $0 again:"
      echo
      echo "    sudo apt-get update && sudo apt-get install -y $missing"
      echo
    } >&2
    return 1
  fi
  echo "== installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run may hold the lock for a while: wait for it rather than fail.
  local lock=(-o DPkg::Lock::Timeout=600)
  if [ -z "${PROJ_APT_UPDATED:-}" ]; then
    apt-get "${lock[@]}" update -qq || return 1
    PROJ_APT_UPDATED=1
  fi
  # shellcheck disable=SC2086  # one word per package
  apt-get "${lock[@]}" install -y -qq --no-install-recommends $missing || return 1
}
