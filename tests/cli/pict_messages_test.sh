#!/usr/bin/env bash
# pict's messages as a user meets them: usage errors on one line, the help
# within 80 columns, help and version by every name, --quiet and
# --verbose, info from standard input, and the progress bar on a
# pseudo-terminal kept apart from warnings and errors.
# Usage: pict_messages_test.sh PICT SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
sample=$(realpath "$2")
source "$(dirname "$0")/checks.sh"

# usage_error ARGUMENTS...: exit status 2, and on standard error the reason
# on one line, then where the help is, and nothing else.
usage_error() {
  "$pict" "$@" >out.txt 2>err.txt
  local status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l < err.txt)" -eq 2 ] && grep -q '^pict: ' <(head -1 err.txt) &&
    [ "$(tail -1 err.txt)" = "Try 'pict --help'." ] && [ ! -s out.txt ] ||
    { echo "  exit status $status: pict $*"; cat err.txt; return 1; }
}
for arguments in "" "frobnicate" "info" "info --bogus x" "convert onlyone.pict" \
  "convert --sideways a b" "convert --depth 16 a.png b.pict" "convert --to webp a b" \
  "convert a.pict -" "convert -o out a.pict" "convert --quality" "convert -j 0 a b"; do
  # shellcheck disable=SC2086
  check "usage error: pict $arguments" usage_error $arguments
done

for help in --help -h help "convert --help"; do
  # shellcheck disable=SC2086
  check "pict $help: the help on standard output" bash -c "'$pict' $help > help.txt && grep -q '^usage: pict' help.txt"
done
check "... within 80 columns" bash -c "! awk 'length > 80' help.txt | grep -q ."
for version in --version -V; do
  check "pict $version" bash -c "'$pict' $version | grep -qx 'pict [0-9.]*'"
done

check "info - reads standard input" bash -c \
  "'$pict' info - < '$sample' | grep -qx -- '-: 320 x 200, 8 bits per pixel, image size 64000 bytes, .*'"
check "... and so does info --json -" bash -c "'$pict' info --json - < '$sample' | grep -q '\"width\": 320'"

# A batch of pictures with alpha (a warning each) and a damaged one.
mkdir in
for i in 1 2 3 4 5 6; do convert -size 40x30 "xc:rgba(255,0,0,0.5)" "in/alpha$i.png"; done
head -c 3000 "$sample" > in/damaged.pict
"$pict" convert --to pict -o normal -j 1 in 2> normal.txt
check "a batch warns of each alpha composited" test "$(grep -c 'alpha composited over #ffffff' normal.txt)" -eq 6
check "... and sums up" grep -q '^pict: converted 6 of 7 files, 1 failed$' normal.txt
"$pict" convert --quiet --to pict -o quiet -j 1 in 2> quiet.txt
check "--quiet: the error only" diff quiet.txt <(grep -h damaged normal.txt)
check "... the pictures converted all the same" test "$(ls quiet | wc -l)" -eq 6
"$pict" convert -v --to pict -o verbose -j 1 in 2> verbose.txt
check "--verbose: a line a file" test "$(grep -c ' -> verbose/.*: \(converted\|failed\), [0-9.]* s$' verbose.txt)" -eq 7
"$pict" convert -q "$sample" quiet-single.png 2> quiet-single.txt
check "--quiet single conversion: nothing said" test ! -s quiet-single.txt
"$pict" convert --verbose "$sample" verbose-single.png 2> verbose-single.txt
check "--verbose single conversion: one line" grep -qx "pict: $sample -> verbose-single.png: converted" verbose-single.txt

# On a pseudo-terminal, a bar with the files a second and the time left;
# every message starts its own line, the bar's cleared first.
script -qec "'$pict' convert --to pict -o terminal -j 1 in" /dev/null > terminal.txt
check "the bar shows files a second and time left" grep -aq '\] [0-9]*/7, [0-9.]* files/s, .* left' terminal.txt
messages_own_lines() {
  python3 - "$1" <<'PYTHON'
import sys
text = open(sys.argv[1], "rb").read().decode("latin-1").replace("\r\n", "\n")
messages = 0
for line in text.split("\n"):
    if "pict: " not in line:
        continue
    messages += 1
    before = line[: line.index("pict: ")]
    if before and not before.endswith("\r\x1b[K"):
        sys.exit("a message inside the bar's line: %r" % line)
sys.exit(0 if messages == 8 else "%d messages, 8 expected" % messages)
PYTHON
}
check "... and no message inside the bar's line" messages_own_lines terminal.txt
script -qec "'$pict' convert --quiet --to pict -o terminal-quiet -j 1 in" /dev/null > terminal-quiet.txt
check "... no bar with --quiet" bash -c "! grep -aq 'files/s' terminal-quiet.txt"

finish messages
