# shellcheck shell=bash
# Sourced by the archive recipe tests, in their scratch directory.
#
# make_archive SAMPLE: ten pictures under pics/ whose names fall into every
# shard of three, one of them torn off after 2000 bytes ($torn), names with
# spaces and a subfolder; their paths one per line in list.txt.
torn=pics/box/torn.pict
make_archive() {
  mkdir -p pics/box
  local n
  for n in 1 2 3 4 5 6 7 8; do cp "$1" "pics/scan $n.pict"; done
  cp "$1" pics/box/letter.pict
  head -c 2000 "$1" > "$torn"
  printf '%s\n' pics/*.pict pics/box/*.pict > list.txt
}

# outputs_complete PICT SAMPLE OUTDIR: a PNG for every listed picture but
# the torn one, each decoding to the sample's pixels, and nothing else (no
# partial file).
outputs_complete() {
  local pict=$1 sample=$2 out=$3 expected
  expected=$(grep -vxF "$torn" list.txt | sed -e 's/\.pict$/.png/' -e "s|^|$out/|" | sort)
  if [ "$(find "$out" -type f | sort)" != "$expected" ]; then
    echo "outputs in $out:"
    find "$out" -type f | sort
    return 1
  fi
  local file
  while IFS= read -r file; do
    cmp -s <("$pict" convert "$sample" --to ppm -) <("$pict" convert "$file" --to ppm -) || {
      echo "$file does not hold the picture"
      return 1
    }
  done <<< "$expected"
}

# shard_statuses REPORT...: "input status" per line, sorted.
shard_statuses() { jq -r '"\(.input) \(.status)"' "$@" | sort; }

# first_run_right REPORT...: every listed input reported once, the torn one
# failed with a message, the others converted.
first_run_right() {
  diff <(shard_statuses "$@") \
    <(sed -e "s|^$torn\$|& failed|" -e '/ failed$/!s/$/ converted/' list.txt | sort) &&
    jq -e -s --arg torn "$torn" \
      'map(select(.input == $torn))[0].message | type == "string" and length > 0' "$@" >/dev/null
}
