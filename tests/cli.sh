#!/usr/bin/env bash
# Checks the command-line manners every program of the toolkit shares:
#   help      `PROGRAM --help` ends with status 0, prints on standard output
#             a text that names the program, and nothing on standard error;
#             a help that cannot be written (a full disk) is not a success;
#   version   `PROGRAM --version` prints exactly "NAME (tcrecon) VERSION";
#   bad       an unknown argument prints the usage on standard error, ends
#             with status 2 and leaves the working directory as it was.
# Every run happens in a scratch directory holding one sentinel file.
# Usage: cli.sh CHECK PROGRAM NAME VERSION
set -u
check=$1 prog=$2 name=$3 version=$4
[[ $prog == */* && $prog != /* ]] && prog=$PWD/$prog
work=$(mktemp -d "${TMPDIR:-/tmp}/cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "left alone" >"$work/sentinel"

run() {  # run ARGS...: sets rc, out, err
  (cd "$work" && exec "$prog" "$@" </dev/null >"$work/.out" 2>"$work/.err")
  rc=$?
  out=$(cat "$work/.out") err=$(cat "$work/.err")
  rm -f "$work/.out" "$work/.err"
}

fail() {
  echo "FAILED ($check): $*"
  echo "--- stdout:"; echo "$out"
  echo "--- stderr:"; echo "$err"
  exit 1
}

case $check in
  help)
    run --help
    [ "$rc" -eq 0 ] || fail "status $rc, expected 0"
    [[ $out == *"$name"* ]] || fail "the help does not name $name"
    [ -z "$err" ] || fail "standard error is not empty"
    if [[ -w /dev/full ]]; then
      (cd "$work" && exec "$prog" --help </dev/null >/dev/full 2>/dev/null)
      [ $? -ne 0 ] || fail "--help into a full disk ended with status 0"
    fi
    ;;
  version)
    run --version
    [ "$rc" -eq 0 ] || fail "status $rc, expected 0"
    [ "$out" = "$name (tcrecon) $version" ] || fail "expected '$name (tcrecon) $version'"
    [ -z "$err" ] || fail "standard error is not empty"
    ;;
  bad)
    for arg in --no-such-option -x; do
      run "$arg"
      [ "$rc" -eq 2 ] || fail "'$arg': status $rc, expected 2"
      [[ ${err,,} == *usage* ]] || fail "'$arg': no usage on standard error"
      [ -z "$out" ] || fail "'$arg': standard output is not empty"
    done
    ;;
  *)
    echo "cli.sh: unknown check $check" >&2
    exit 2
    ;;
esac

listing=$(cd "$work" && find . -mindepth 1 | sort)
[ "$listing" = "./sentinel" ] || fail "the working directory changed: $listing"
[ "$(cat "$work/sentinel")" = "left alone" ] || fail "the sentinel file changed"
exit 0
