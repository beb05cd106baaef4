#!/usr/bin/env bash
# Whole-process runs of the programs against the operating system's real
# faults: a file-size limit, a full device, closed standard streams, a FIFO
# and a pipe as input, an unreadable input, write-protected files and
# exhausted memory. Exit 77 means the case cannot run here (skipped).
# Usage: real_faults.sh CASE SOURCE_DIR TRACKPLAN STATIONLISTS RECONDECODE RECORD_DRIVER
set -u
case_name=$1
src=$2
trackplan=$3
stationlists=$4
recondecode=$5
record_driver=$6
work=$(mktemp -d "${TMPDIR:-/tmp}/real-faults.XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
ulimit -c 0
cd "$work" || exit 1

mission=$src/examples/mission
stations=$src/examples/stations
messages=$src/records/tests/faults/three_messages/messages.txt
failed=0
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then
    echo "FAILED: $1"
    failed=1
  fi
}
# Every file below DIR is empty or ends with a whole record.
whole_records() {
  local f
  while IFS= read -r -d '' f; do
    if [ -s "$f" ] && [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" != '\n' ]; then
      echo "$f ends inside a record"
      return 1
    fi
  done < <(find "$1" -type f ! -name '*.err' -print0)
}
line() { sed -n "$1p" "$2"; }
# Runs a shell command (which redirects what it prints) and gives its
# status as "abort" or a number; the braces keep the shell's own "Aborted"
# notice out of the log.
status_of() {
  { bash -c "$1" >/dev/null; } 2>/dev/null
  local rc=$?
  [ "$rc" -eq 134 ] && echo abort || echo "$rc"
}
nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
# Root, setpriv, and programs that nobody may run (a build below a private
# home directory is out of its reach).
can_drop_privileges() {
  [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
    $nobody test -x "$trackplan" 2>/dev/null && $nobody test -x "$record_driver" 2>/dev/null &&
    $nobody test -w "$work" 2>/dev/null
}

case $case_name in
  file_size_limit)
    # A write past the limit fails with EFBIG instead of killing the
    # process; the file is cut back to its last whole record.
    mkdir run && cp "$mission/current1.ftk" run/
    st=$(cd run && status_of "ulimit -f 1; exec '$trackplan' >.out 2>../err")
    check "status abort, got $st" [ "$st" = abort ]
    check "report line 1: $(line 1 err)" grep -q ': File too large$' <(line 1 err)
    check "report line 2: $(line 2 err)" grep -q '^apparent state: unit 7 named turns1.txt$' <(line 2 err)
    check "whole records" whole_records run
    ;;
  full_output)
    # Standard output on a full device: every other file is still written
    # out whole, exactly as with output thrown away.
    mkdir ref run && cp "$mission"/*.ftk ref/ && cp "$mission"/*.ftk run/
    (cd ref && "$trackplan" >/dev/null 2>../ref.err)
    st=$(cd run && status_of "exec '$trackplan' >/dev/full 2>../err")
    check "status abort, got $st" [ "$st" = abort ]
    check "report: $(line 1 err) / $(line 2 err)" grep -qx 'close: No space left on device' <(line 1 err)
    check "report names standard output" grep -qx 'apparent state: unit 6 (unnamed)' <(line 2 err)
    check "files as with output thrown away" diff -r ref run
    # Standard output into a pipe that nobody reads any more: the same.
    rm -rf run && mkdir run && cp "$mission"/*.ftk run/ && mkfifo pipe
    st=$(cd run && status_of "exec 4<>../pipe 5>../pipe 4<&-; exec '$trackplan' >&5 5>&- 2>../err")
    check "closed pipe: status abort, got $st" [ "$st" = abort ]
    check "closed pipe report: $(line 1 err)" grep -qx 'close: Broken pipe' <(line 1 err)
    check "closed pipe: files as with output thrown away" diff -r ref run
    ;;
  closed_streams)
    # With standard output closed, the message file must not become it.
    cp "$messages" .
    cp messages.txt before.txt
    st=$(status_of "exec '$recondecode' drop messages.txt 26 8 25 2 1>&-")
    check "recondecode status 0, got $st" [ "$st" = 0 ]
    check "messages.txt unchanged" cmp -s messages.txt before.txt
    # With standard error closed, the failure report must not land in the
    # station table.
    mkdir st && cp "$src"/stations/tests/golden/bad_station_number_in_report/input/* st/
    cp st/sonde.land.tbl table.before
    st=$(cd st && status_of "exec '$stationlists' 2>&-")
    check "stationlists status abort, got $st" [ "$st" = abort ]
    check "sonde.land.tbl unchanged" cmp -s st/sonde.land.tbl table.before
    ;;
  fifo_input)
    # Input from a FIFO whose writer has finished, and from a pipe: the
    # runs end, with the same files as from regular files.
    mkdir ref run && cp "$stations"/* ref/ && cp "$stations"/* run/
    (cd ref && "$stationlists" >.out 2>../ref.err)
    rm run/sonde.land.tbl && mkfifo run/sonde.land.tbl
    (cat "$stations/sonde.land.tbl" >run/sonde.land.tbl &)
    st=$(cd run && status_of "exec timeout -s KILL 30 '$stationlists' >.out 2>../err")
    check "stationlists from a FIFO: status 0, got $st" [ "$st" = 0 ]
    rm run/sonde.land.tbl ref/sonde.land.tbl
    check "same files as from a regular file" diff -r ref run
    "$recondecode" drop "$messages" 26 8 25 2 >file.out
    st=$(status_of "cat '$messages' | timeout -s KILL 30 '$recondecode' drop /dev/stdin 26 8 25 2 >pipe.out")
    check "recondecode from a pipe: status 0, got $st" [ "$st" = 0 ]
    check "same records as from the file" cmp -s file.out pipe.out
    ;;
  read_error)
    # Every read of the station table fails: the report, not empty lists.
    mkdir run && cp "$stations"/* run/ && ln -sf /proc/self/mem run/sonde.land.tbl
    st=$(cd run && status_of "exec '$stationlists' >.out 2>../err")
    check "status abort, got $st" [ "$st" = abort ]
    check "report line 1: $(line 1 err)" grep -qx 'read: Input/output error' <(line 1 err)
    check "report line 2: $(line 2 err)" grep -qx 'apparent state: unit 11 named sonde.land.tbl' <(line 2 err)
    ;;
  protected_files)
    chmod 777 "$work"
    can_drop_privileges || exit 77
    # trackplan opens its outputs with an error exit: a turn table it may
    # not write ends the run on its own failure line, before any plan is
    # written, and the old table stays as it was.
    cp "$mission/current1.ftk" . && printf 'old\n' >turns1.txt && chmod 444 turns1.txt
    st=$(status_of "exec $nobody '$trackplan' >.out 2>err")
    check "trackplan status 0, got $st" [ "$st" = 0 ]
    check "turns1.txt unchanged" grep -qx old turns1.txt
    check "no drops1.txt" [ ! -e drops1.txt ]
    check "failure line in fort.8" grep -q 'OPEN OR READ OR CITY ERROR' fort.8
    # The layer's own report, without an error exit: at the open of an
    # output, at the first write of an input opened read-only.
    printf 'old\n' >out.txt && chmod 444 out.txt
    st=$(status_of "exec $nobody '$record_driver' write-output 2>err")
    check "write-output status abort, got $st" [ "$st" = abort ]
    check "open report: $(line 1 err) / $(line 2 err)" \
      diff <(head -n 2 err) <(printf 'open: Permission denied\napparent state: unit 20 named out.txt\n')
    printf 'old\n' >in.txt && chmod 444 in.txt
    st=$(status_of "exec $nobody '$record_driver' write-input 2>err")
    check "write-input status abort, got $st" [ "$st" = abort ]
    check "write report: $(line 1 err) / $(line 2 err)" \
      diff <(head -n 2 err) <(printf 'write: Permission denied\napparent state: unit 21 named in.txt\n')
    check "in.txt unchanged" grep -qx old in.txt
    ;;
  out_of_memory)
    # Address-space limits and the sanitizers' shadow memory do not mix.
    ldd "$record_driver" 2>/dev/null | grep -q libasan && exit 77
    st=$(status_of "ulimit -v 150000; exec '$record_driver' long-record 2>err")
    check "status abort, got $st" [ "$st" = abort ]
    check "report: $(line 1 err) / $(line 2 err)" \
      diff <(head -n 2 err) <(printf 'malloc failure: out of free space\napparent state: unit 20 named long.txt\n')
    check "kept.txt kept" diff kept.txt <(printf 'record 1\nrecord 2\nrecord 3\n')
    check "whole records" whole_records .
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit $failed
