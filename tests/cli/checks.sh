# Sourced by the command-line tests, after they have made their arguments
# absolute: a scratch directory to work in (removed at exit), `check`, and
# `finish`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

finish() {  # finish KIND: says how the checks went, and exits with it
  if [ "$failures" -ne 0 ]; then
    echo "$failures $1 checks failed"
    exit 1
  fi
  echo "all $1 checks passed"
}
