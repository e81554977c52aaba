#!/usr/bin/env bash
# Nothing partial is left behind: a conversion interrupted by SIGINT, SIGTERM
# or SIGHUP removes its temporary file and exits 128 + the signal; a run
# into an output folder removes the temporaries a killed run of this machine
# left there, and keeps those of live runs and of other machines; standard
# output into a pipe closed early leaves no temporary file.
# Usage: pict_partial_test.sh PICT SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
sample=$(realpath "$2")
source "$(dirname "$0")/checks.sh"

# A noisy picture whose PNG at level 9 on one thread takes about a second.
{ printf 'P6\n4000 3000\n255\n'; head -c 36000000 /dev/urandom; } >noise.ppm

no_partials() { ! ls -a "$1" | grep -q '^\.pict-partial-'; }

# interrupted SIGNAL STATUS MODE: a conversion into a file (MODE file) or a
# folder (MODE folder) is sent SIGNAL once its temporary file exists.
interrupted() {
  local signal=$1 expected=$2 mode=$3 out=out-$1-$3
  mkdir -p "$out"
  if [ "$mode" = file ]; then
    (cd "$out" && exec "$pict" convert --png-level 9 -j 1 ../noise.ppm noise.png) &
  else
    "$pict" convert --png-level 9 -j 1 --to png -o "$out" noise.ppm &
  fi
  local pid=$! waited=0
  until ls -a "$out" | grep -q '^\.pict-partial-'; do
    sleep 0.01
    waited=$((waited + 1))
    [ "$waited" -lt 1000 ] || { echo "  no temporary file appeared"; kill "$pid"; return 1; }
  done
  kill -s "$signal" "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq "$expected" ] || { echo "  exit status $status, expected $expected"; return 1; }
  no_partials "$out" || { echo "  left:"; ls -a "$out"; return 1; }
  [ ! -e "$out/noise.png" ]
}
# Job control: a background job's SIGINT is then not ignored (pict leaves
# a signal it inherits ignored as it is).
set -m
for case in INT:130 TERM:143 HUP:129; do
  for mode in file folder; do
    check "SIG${case%%:*} during a conversion into a $mode" interrupted "${case%%:*}" "${case##*:}" $mode
  done
done
set +m

# Temporaries of a run killed on this machine go; a live run's and another
# machine's stay.
mkdir -p rerun
sleep 0 &
gone=$!
wait "$gone"
host=$(hostname)
touch "rerun/.pict-partial-$host-$gone-AbC123" "rerun/.pict-partial-$host-$$-DeF456" \
  "rerun/.pict-partial-elsewhere.example-$gone-GhI789"
check "a rerun converts" "$pict" convert --skip-existing --to ppm -o rerun "$sample"
check "... removes the killed run's temporary" test ! -e "rerun/.pict-partial-$host-$gone-AbC123"
check "... keeps a live run's" test -e "rerun/.pict-partial-$host-$$-DeF456"
check "... keeps another machine's" test -e "rerun/.pict-partial-elsewhere.example-$gone-GhI789"

# Standard output into a pipe that closes after eight bytes, with SIGPIPE
# as it comes (the process ends on it) and ignored (the write fails).
mkdir -p spool
piped() {
  TMPDIR=$work/spool "$@" convert --to png noise.ppm - | head -c 8 >signature.bin
  [ "$(od -An -tx1 signature.bin | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
  no_partials spool || { echo "  left:"; ls -a spool; return 1; }
}
check "standard output into a closed pipe" piped "$pict"
check "... with SIGPIPE ignored" piped bash -c "trap '' PIPE; exec '$pict' \"\$@\"" pict
finish partial
