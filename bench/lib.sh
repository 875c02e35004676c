# What the benchmark scripts share; each sources it right after `set -euo pipefail`:
#   . "$(dirname "$0")/lib.sh"
# It sets `here` (this folder), `build` (BUILD, default build) and `orvi_cli` (orvi-cli in it),
# and offers the helpers below. Failures end the calling script.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${BUILD:-build}
orvi_cli="$build/editor/cli/orvi-cli"
# orvi-cli notate reads the user's own reading list when there is one; the benches measure the
# shipped readings alone, so its data folder is pointed at one that holds no list.
export XDG_DATA_HOME="${TMPDIR:-/tmp}/orvi-bench-no-user-data"

# need_built NAME PROGRAM: ends with status 1 when PROGRAM is not built; NAME starts the line.
need_built() {
  [ -x "$2" ] || { echo "$1: $2 not built" >&2; exit 1; }
}

# need_time NAME: ends with status 0 (skipped) when /usr/bin/time, which measures the peak
# memory, is missing.
need_time() {
  [ -x /usr/bin/time ] || { echo "$1: /usr/bin/time missing (skipped)"; exit 0; }
}

# eval_dir: the reading sets, EVAL_DIR or shared/eval beside the checkout; a worktree one folder
# deeper than the checkout finds them beside the checkout too.
eval_dir=${EVAL_DIR:-$here/../../shared/eval}
[ -n "${EVAL_DIR:-}" ] || [ -d "$eval_dir" ] || eval_dir=$here/../../../shared/eval

# bench_data [FOLDER]: prints the folder the generated inputs are kept in between runs (FOLDER,
# default $build/bench-data), made if missing.
bench_data() {
  local folder=${1:-$build/bench-data}
  mkdir -p "$folder"
  printf '%s\n' "$folder"
}

# time_peak PROGRAM ARGS...: runs it with its output thrown away and prints "SECONDS PEAK_KB".
time_peak() {
  /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1
}

# measure_cli COMMAND INPUT ARGS...: runs `$cli COMMAND ARGS... INPUT` and prints
# "INPUT_BYTES SECONDS PEAK_KB".
measure_cli() {
  local command=$1 input=$2
  shift 2
  printf '%s %s\n' "$(stat -c %s "$input")" "$(time_peak "$cli" "$command" "$@" "$input")"
}
