# Helpers shared by the command-line test scripts; source it from bash. It gives a private work
# folder removed at exit, absolute paths for program arguments, and failures that are counted,
# reported one by one and summed up at the end.

failures=0

# fail MESSAGE...: counts one failure and says what it was.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# absolute_path PATH: the path from the root, so that it still holds after a cd.
absolute_path() {
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

# make_work_dir: sets `work` to a new empty folder (its physical path), removed on exit. The
# user's data folder moves into it, so that no reading list of the person running the tests
# changes what `orvi-cli notate` writes.
make_work_dir() {
  work=$(cd "$(mktemp -d)" && pwd -P)
  trap 'rm -rf "$work"' EXIT
  export XDG_DATA_HOME="$work/.user-data"
}

# run NAME CODE ARGS...: runs "$cli" ARGS with standard input from $work/in, output to
# $work/out and $work/err; the exit code must be CODE.
run() {
  local name=$1 code=$2
  shift 2
  "$cli" "$@" <"$work/in" >"$work/out" 2>"$work/err"
  local rc=$?
  [ $rc -eq "$code" ] || fail "$name: exit $rc, expected $code: $(cat "$work/err")"
}

# finish MESSAGE: exits 1 after saying how many checks failed, or prints MESSAGE and exits 0.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "$1"
  exit 0
}
