#!/usr/bin/env bash
# Fault sweep of one program: count the record layer's system calls in a
# clean run, then run the program once per call N and error kind with that
# call failing. Every run must end normally (status 0) or with the failure
# report and the abort; never another signal or a hang. Every file the run
# leaves (standard output included) must be empty or end with a whole
# record, and no input file may change. An interrupted call must change
# nothing at all: its run must leave exactly what the clean run left.
# Usage: fault_sweep.sh PROGRAM INPUT_DIR [ARG...]
#   PROGRAM is a copy of a program linked with fault_injection.cpp;
#   INPUT_DIR's files are copied into a fresh directory for every run.
set -u
prog=$1
inputs=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fault-sweep.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
ulimit -c 0

# run DIR [RECORDS_FAULT]: a fresh copy of the inputs in DIR, the program
# run there; sets rc.
run() {
  local dir=$1 fault=$2
  shift 2
  rm -rf "$dir" && mkdir -p "$dir" && cp -a "$inputs/." "$dir/"
  # (The braces keep the shell's own "Aborted" notice out of the log.)
  if [ -n "$fault" ]; then
    { (cd "$dir" && RECORDS_FAULT=$fault exec timeout -s KILL 20 "$prog" "$@" \
      </dev/null >.stdout 2>.stderr); } 2>/dev/null
  else
    { (cd "$dir" && RECORDS_FAULT=count RECORDS_FAULT_LOG="$scratch/count" \
      exec timeout -s KILL 20 "$prog" "$@" </dev/null >.stdout 2>.stderr); } 2>/dev/null
  fi
  rc=$?
}

failures=0
complain() {
  echo "FAULT $1: $2"
  failures=$((failures + 1))
}

# The layout of one run's directory, as "name size" lines.
listing() { (cd "$1" && find . -type f | sort | xargs -r md5sum); }

args=("$@")
run "$scratch/clean" "" "${args[@]}"
if [ "$rc" -ne 0 ] && [ "$rc" -ne 134 ]; then
  echo "clean run ended with status $rc"
  exit 1
fi
clean_rc=$rc
(cd "$inputs" && find . -type f -print0 | xargs -0 md5sum) >"$scratch/inputs.md5"
total=$(cat "$scratch/count")
clean_listing=$(listing "$scratch/clean")

# Every N gets an I/O error; a second kind rotates through the others.
others=(short eintr efbig enospc eacces)
runs=0
for ((n = 1; n <= total; n++)); do
  for kind in eio "${others[$((n % ${#others[@]}))]}"; do
    dir="$scratch/run"
    run "$dir" "$n:$kind" "${args[@]}"
    runs=$((runs + 1))
    what="call $n, $kind"
    case $rc in
      0) ;;
      134)
        if ! head -n 1 "$dir/.stderr" | grep -Eq '^[a-z ]+: .+'; then
          complain "$what" "abort without the failure report"
        fi
        ;;
      137) complain "$what" "hang (killed by the time limit)" ;;
      *) complain "$what" "ended with status $rc" ;;
    esac
    # The last byte of every non-empty file, all in one go; anything but
    # line-feeds means a file ends inside a record.
    if [ -n "$(find "$dir" -type f ! -name .stderr -size +0 -exec tail -qc 1 {} + | tr -d '\n')" ]; then
      complain "$what" "a file ends inside a record: $(cd "$dir" && for f in $(find . -type f ! -name .stderr -size +0); do
        [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || echo "$f"; done)"
    fi
    (cd "$dir" && md5sum --quiet -c "$scratch/inputs.md5" >/dev/null 2>&1) ||
      complain "$what" "an input changed"
    if [ "$kind" = eintr ] && [ "$rc" -eq "$clean_rc" ]; then
      [ "$(listing "$dir")" = "$clean_listing" ] || complain "$what" "an interrupted call changed the output"
    elif [ "$kind" = eintr ]; then
      complain "$what" "an interrupted call changed how the run ended ($rc)"
    fi
  done
done
echo "$(basename "$prog"): $total fault points, $runs runs, $failures faults"
[ "$failures" -eq 0 ]
