#!/usr/bin/env bash
# Time of `orvi-cli convert` on one line of about 50 MB without a line end, beside the same
# text cut into lines of about 60 characters. Goal: the long line takes about as long as the
# lines (the input is searched for line ends once, whatever the length of a line). With
# OTHER_CLI set to another build of orvi-cli, that one is timed too and its outputs are compared
# with `cmp`. COMMANDS="convert notate" times notate as well.
# Usage: BUILD=build [OTHER_CLI=path] bash bench/long_line_bench.sh [MB]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
mb=${1:-50}
need_built long_line_bench "$cli"
data=$(bench_data)
line="$data/long_line_${mb}mb.txt"
lines="$data/long_lines_${mb}mb.txt"
if [ ! -f "$line" ] || [ ! -f "$lines" ]; then
  # Kanji, kana, Latin letters and a bracketed reading now and then, on one line; then the same
  # characters with a line end after every 60.
  python3 - "$mb" "$line" "$lines" <<'PY'
import random, sys
mb, line_path, lines_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rng = random.Random(20261213)
words = ["星空", "歌声", "明日", "夢", "約束", "光", "ひかり", "きらきら", "そして", "LaLa", "風(かぜ)", "、", "。", " "]
pieces, size = [], 0
while size < mb * 1_000_000:
    w = rng.choice(words)
    pieces.append(w)
    size += len(w.encode("utf-8"))
text = "".join(pieces)
with open(line_path, "w", encoding="utf-8") as f:
    f.write(text)
with open(lines_path, "w", encoding="utf-8") as f:
    f.write("\n".join(text[k:k + 60] for k in range(0, len(text), 60)))
PY
fi

# run LABEL CLI OUTPUT ARGS...: the elapsed seconds of one run.
run() {
  local label=$1 program=$2 out=$3
  shift 3
  local start end
  start=$(date +%s.%N)
  "$program" "$@" >"$out"
  end=$(date +%s.%N)
  awk -v l="$label" -v s="$start" -v e="$end" 'BEGIN { printf "%-44s %7.2f s\n", l, e - s }'
}
for command in ${COMMANDS:-convert}; do
  for input in lines line; do
    file=$lines
    [ $input = line ] && file=$line
    what="$command, ${mb} MB"
    [ $input = line ] && what="$what on one line" || what="$what in lines"
    run "$what" "$cli" "$data/long_out" $command --to brackets "$file"
    if [ -n "${OTHER_CLI:-}" ]; then
      run "$what (OTHER_CLI)" "$OTHER_CLI" "$data/long_out_other" \
        $command --to brackets "$file"
      if cmp -s "$data/long_out" "$data/long_out_other"; then
        echo "  outputs identical (cmp)"
      else
        echo "  outputs DIFFER" >&2
        exit 1
      fi
    fi
  done
done
rm -f "$data/long_out" "$data/long_out_other"
