#!/usr/bin/env bash
# pict at archive scale: file lists (newline and NUL, odd names), shards,
# the JSON-lines report, a run killed and resumed with --skip-existing, exit
# statuses, and the GNU Parallel recipe of examples/archive on this machine.
# Usage: pict_archive_test.sh PICT SAMPLE_PICT RECIPES_DIR
set -uo pipefail
pict=$(realpath "$1")
sample=$(realpath "$2")
recipes=$(realpath "$3")
source "$(dirname "$0")/checks.sh"
# valid_report FILE: every line one JSON object with the fields named.
valid_report() {
  jq -e -s 'all(.[]; has("input") and has("output") and has("status") and has("width")
                and has("height") and has("depth") and has("compression") and has("bytesIn")
                and has("bytesOut") and has("seconds"))' "$1" >/dev/null
}
# statuses FILE STATUS: the inputs reported with that status, sorted.
statuses() { jq -r --arg s "$2" 'select(.status == $s) | .input' "$1" | sort; }

# A folder of pictures with awkward names: spaces, a newline, bytes that
# are not UTF-8, a subfolder.
mkdir -p archive/sub
cp "$sample" "archive/plain.pict"
cp "$sample" "archive/with space.pict"
cp "$sample" "archive/sub/deeper.pict"
cp "$sample" "archive/line"$'\n'"break.pict"
cp "$sample" "archive/latin"$'\xe9'".pict"

# --files-from, newline-separated, names with spaces; a missing one fails.
printf '%s\n' "archive/plain.pict" "archive/with space.pict" "archive/sub/deeper.pict" > list.txt
check "newline list" "$pict" convert --to png -o out-list --files-from list.txt --report list.jsonl
check "... keeps the listed paths" test -f "out-list/archive/with space.png" \
  -a -f out-list/archive/sub/deeper.png
check "... report is valid JSON lines" valid_report list.jsonl
check "... three converted" test "$(statuses list.jsonl converted | wc -l)" -eq 3
described() {
  jq -e -s 'all(.[]; .width == 320 and .height == 200 and .depth == 8
                and .compression == "Run Length" and .bytesOut > 0)' "$1" >/dev/null
}
check "... the PICT side described" described list.jsonl

# NUL-separated from standard input, as find -print0 writes it, together
# with a path on the command line; newline and non-UTF-8 names.
(cd archive && find . -name '*.pict' -print0) | sed -z 's#^\./#archive/#' > list0
check "NUL list from standard input" \
  bash -c "'$pict' convert --to ppm -o out-nul --files-from - --null --report nul.jsonl '$sample' < list0"
check "... every listed file and the named one" test "$(ls out-nul/archive out-nul/archive/sub out-nul | grep -c '\.ppm$')" -eq 6
check "... a newline in a name" test -f "out-nul/archive/line"$'\n'"break.ppm"
check "... a non-UTF-8 name" test -f "out-nul/archive/latin"$'\xe9'".ppm"
check "... report is valid JSON lines" valid_report nul.jsonl
check "... the non-UTF-8 name's bytes in hex" \
  bash -c "jq -r 'select(.inputHex) | .inputHex' nul.jsonl | grep -qx '$(printf 'archive/latin\xe9.pict' | od -An -tx1 | tr -d ' \n')'"

# Exit statuses: a missing input fails the run (1), a bad shard is a usage
# error (2).
printf 'archive/plain.pict\nnot-there.pict\n' > missing.txt
"$pict" convert --to png -o out-missing --files-from missing.txt --report missing.jsonl 2>err.txt
check "a missing input: exit status 1" test $? -eq 1
check "... reported as failed" test "$(statuses missing.jsonl failed)" = not-there.pict
"$pict" convert --to png -o out-bad --shard 4/3 archive 2>/dev/null
check "--shard 4/3: exit status 2" test $? -eq 2

# A file that crashes its worker process fails alone: the run goes on with a
# new worker, the others are converted, the report says why (the fault is
# the workers' test switch); --skip-existing then converts only that one.
mkdir -p crash
for i in 1 2 3 4 5 6; do cp "$sample" "crash/p$i.pict"; done
PICT_TEST_CRASH_ON=p3.pict "$pict" convert --to png -o out-crash -j 2 --report crash.jsonl crash 2>crash.txt
check "a crashing worker: exit status 1" test $? -eq 1
check "... the crash said" grep -q 'crash/p3.pict: the conversion crashed (signal 11)' crash.txt
check "... the others converted" test "$(ls out-crash | tr '\n' ' ')" = "p1.png p2.png p4.png p5.png p6.png "
check "... the crashed one's temporary file removed" test -z "$(ls -A out-crash | grep pict-partial)"
check "... every input reported once" test "$(jq -r .input crash.jsonl | sort | tr '\n' ' ')" = \
  "crash/p1.pict crash/p2.pict crash/p3.pict crash/p4.pict crash/p5.pict crash/p6.pict "
check "... the crash in the report" \
  test "$(jq -r 'select(.status == "failed") | .input + ": " + .message' crash.jsonl)" = \
  "crash/p3.pict: the conversion crashed (signal 11)"
check "... the report valid" valid_report crash.jsonl
check "... the rerun converts the crashed one only" \
  "$pict" convert --to png -o out-crash --skip-existing --report crash2.jsonl crash
check "... and skips the rest" test "$(statuses crash2.jsonl skipped | wc -l)" -eq 5
# The same batch in threads of this process, as --in-process runs it.
check "--in-process" "$pict" convert --to png -o out-threads --in-process -j 3 crash
check "... every file" test "$(ls out-threads | wc -l)" -eq 6
# A memory budget smaller than one file's need: the files run one at a time.
check "--memory 1: one file at a time" "$pict" convert --to png -o out-memory --memory 1 -j 4 crash
check "... every file" test "$(ls out-memory | wc -l)" -eq 6

# A folder walk stays in its folder: a linked picture is named by its link,
# a linked folder is searched once (a loop is refused and said), a file that
# is no picture is skipped and does not fail the run; named on the command
# line it still fails.
mkdir -p outside/corpus tree/sub
cp "$sample" outside/corpus/1.pict
cp "$sample" tree/a.pict
ln -s ../outside/corpus/1.pict tree/link.pict
ln -s ../outside/corpus tree/linked
ln -s .. tree/sub/loop
echo "not a picture" > tree/README.txt
"$pict" convert --to png -o out-tree --report tree.jsonl tree 2>tree.txt
check "a folder with links and a text file: exit status 0" test $? -eq 0
check "... every output inside -o" test "$(jq -r .output tree.jsonl | grep -cv '^out-tree/[^.]')" -eq 0
check "... the linked picture by its link's name" test -f out-tree/link.png
check "... the linked folder searched" test -f out-tree/linked/1.png
check "... nothing written outside" test "$(ls outside/corpus)" = 1.pict
check "... the loop refused and said" grep -q 'tree/sub/loop: a symbolic link to a folder searched already' tree.txt
check "... the text file skipped as no picture" \
  test "$(jq -r 'select(.skipped == "not a picture") | .input' tree.jsonl)" = tree/README.txt
check "... and counted" grep -q 'converted 3 of 4 files, 1 skipped' tree.txt
"$pict" convert --to png -o out-named tree/README.txt 2>/dev/null
check "a text file named on the command line: exit status 1" test $? -eq 1

# Output names: only picture extensions are replaced; inputs that would
# share an output keep their own extension, found before anything is
# converted, and said so.
mkdir -p names
for name in a.pict a.pct a.pict.1 a.pict.2 b.pic c; do cp "$sample" "names/$name"; done
"$pict" convert --to png -o out-names names 2>names.txt
check "names: no output shared" test "$(ls out-names | tr '\n' ' ')" = "a.pct.png a.pict.1.png a.pict.2.png a.pict.png b.png c.png "
check "... and said so" grep -q '2 inputs would share out-names/a.png' names.txt
check "... every file converted" grep -q 'converted 6 of 6 files' names.txt
for k in 1 2; do "$pict" convert --to png -o out-names-sharded --shard "$k/2" names 2>/dev/null; done
check "... the same names in shards" diff <(ls out-names) <(ls out-names-sharded)

# Shards 1/3, 2/3 and 3/3 together convert every input exactly once.
mkdir -p many
for i in $(seq 1 40); do cp "$sample" "many/picture-$i.pict"; done
for k in 1 2 3; do
  check "shard $k/3" "$pict" convert --to png -o out-shards --shard "$k/3" --report "shard-$k.jsonl" many
done
cat shard-*.jsonl > shards.jsonl
check "... together every input once" \
  bash -c "diff <(jq -r .input shards.jsonl | sort) <(ls many/*.pict | sort)"
check "... every output there" test "$(ls out-shards | wc -l)" -eq 40
check "... no shard empty" bash -c "for k in 1 2 3; do test -s shard-\$k.jsonl || exit 1; done"

# A run killed in the middle, then resumed: every output complete, none
# converted twice, the killed run's report a valid prefix.
mkdir -p big
for i in $(seq 1 300); do cp "$sample" "big/p$i.pict"; done
"$pict" convert --to png -o out-resume -j 1 --report first.jsonl big 2>/dev/null &
runner=$!
for _ in $(seq 1 200); do
  [ "$(wc -l < first.jsonl 2>/dev/null || echo 0)" -ge 5 ] && break
  sleep 0.02
done
kill -TERM "$runner"
wait "$runner" 2>/dev/null
check "the first run was stopped early" test "$(wc -l < first.jsonl)" -lt 300
check "... its report is valid JSON lines" valid_report first.jsonl
check "resumed with --skip-existing" \
  "$pict" convert --to png -o out-resume --skip-existing --report second.jsonl big
check "... every output complete" \
  bash -c "for f in out-resume/*.png; do '$pict' convert \"\$f\" --to ppm - >/dev/null || exit 1; done; test \$(ls out-resume/*.png | wc -l) -eq 300"
check "... no partial file left under a final name" bash -c "! ls out-resume | grep -v '\.png$'"
none_twice() { test -z "$(comm -12 <(statuses first.jsonl converted) <(statuses second.jsonl converted))"; }
first_skipped() { test -z "$(comm -23 <(statuses first.jsonl converted) <(statuses second.jsonl skipped))"; }
check "... none converted twice" none_twice
check "... what the first run converted is skipped" first_skipped
check "... the second run converted the rest" \
  test "$(statuses second.jsonl converted | wc -l)" -eq $((300 - $(statuses second.jsonl skipped | wc -l)))
check "... every input in the second report" test "$(wc -l < second.jsonl)" -eq 300

# The GNU Parallel recipe, examples/archive/parallel.sh, with ":" standing
# for this machine.
if command -v parallel >/dev/null; then
  ls many/*.pict > many.txt
  check "GNU Parallel over three shards" \
    env PATH="$(dirname "$pict"):$PATH" bash "$recipes/parallel.sh" --jobs 3 many.txt out-parallel reports :
  check "... reports merged: every input once" \
    bash -c "diff <(cat reports/*.jsonl | jq -r .input | sort) <(ls many/*.pict | sort)"
fi

finish archive
