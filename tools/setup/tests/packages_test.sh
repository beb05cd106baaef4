#!/usr/bin/env bash
# The package check of tools/setup/packages.sh, against stand-ins for
# dpkg-query (every package installed except those in STUB_MISSING) and
# apt-get (records its arguments), so no real package is touched:
#   present     nothing missing: no apt-get call, status 0
#   user        not root, packages missing: the exact install line on
#               standard error, status 1, no apt-get call; the same for the
#               two top-level scripts, which stop before building anything
#   root        as root: one package-list update per shell, then one install
#               of exactly the missing packages
# Usage: packages_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 777 "$work/log"
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg=${!#}
for m in $STUB_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG"
STUB
chmod 755 "$work/bin/"*
export PATH="$work/bin:$PATH" STUB_LOG="$work/log/apt-get"

fail=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    fail=1
  fi
}

# Runs a command as an unprivileged user (as is when not root).
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  else
    "$@"
  fi
}

# The scripts run from a world-readable copy: the unprivileged user may not
# be able to read the source tree (a clone under /root, say).
tree=$work/tree
mkdir -p "$tree/tools/setup" "$tree/examples" "$tree/tests"
cp "$src/tools/setup/packages.sh" "$tree/tools/setup/"
cp "$src/examples/run.sh" "$tree/examples/"
cp "$src/tests/run.sh" "$tree/tests/"
chmod -R a+rX "$tree"
lib="source '$tree/tools/setup/packages.sh'"

# present
STUB_MISSING="" bash -c "$lib; proj_require_packages g++ cmake gmt"
check "present: status 0" [ $? -eq 0 ]
check "present: apt-get not called" [ ! -e "$STUB_LOG" ]

# user: the function, then each top-level script
expected="    sudo apt-get update && sudo apt-get install -y gmt ghostscript"
for cmd in "$lib; proj_require_packages g++ gmt cmake ghostscript" \
           "bash '$tree/examples/run.sh'" "bash '$tree/tests/run.sh'"; do
  err=$(cd "$work" && STUB_MISSING="gmt ghostscript" as_user bash -c "$cmd" 2>&1 >/dev/null)
  rc=$?
  check "user ($cmd): status $rc, expected 1" [ "$rc" -eq 1 ]
  check "user ($cmd): install line missing from: $err" grep -qxF -- "$expected" <<<"$err"
  check "user ($cmd): apt-get called" [ ! -e "$STUB_LOG" ]
done
check "user: the scripts built or wrote nothing" \
  [ "$(cd "$tree" && find . | sort | tr '\n' ' ')" = ". ./examples ./examples/run.sh ./tests ./tests/run.sh ./tools ./tools/setup ./tools/setup/packages.sh " ]

# root
if [ "$(id -u)" -eq 0 ]; then
  STUB_MISSING="gmt ghostscript" bash -c "$lib; proj_require_packages g++ gmt && proj_require_packages ghostscript cmake" >/dev/null
  check "root: status 0" [ $? -eq 0 ]
  calls=$(sed -E 's/-o DPkg::Lock::Timeout=[0-9]+ //' "$STUB_LOG")
  check "root: apt-get calls were: $calls" [ "$calls" = "$(printf '%s\n' 'update -qq' \
    'install -y -qq --no-install-recommends gmt' 'install -y -qq --no-install-recommends ghostscript')" ]
else
  echo "root case skipped: not running as root"
fi
exit "$fail"
