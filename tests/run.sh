#!/usr/bin/env bash
# The test command: on a Debian machine, installs what is missing (as root;
# otherwise prints the apt-get line to type and stops), then configures,
# builds and runs every test with the default preset, in build/.
#   bash tests/run.sh
# is the same as
#   cmake --preset default && cmake --build --preset default -j2 && ctest --preset default -j2
# PROJ_WERROR=ON in the environment makes every compiler warning an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source tools/setup/packages.sh
proj_require_packages "${PROJ_PACKAGES_BUILD[@]}" "${PROJ_PACKAGES_TEST[@]}" "${PROJ_PACKAGES_MAPS[@]}" \
  "${PROJ_PACKAGES_EXPORT[@]}" "${PROJ_PACKAGES_PYTHON[@]}"

options=()
[ -n "${PROJ_WERROR:-}" ] && options+=("-DPROJ_WERROR=$PROJ_WERROR")
jobs=$(nproc)
cmake --preset default "${options[@]}"
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"
