#!/usr/bin/env bash
# Time and peak memory of `orvi-cli convert` on 200 MB inputs, and the same 100,000 annotations
# on one line and spread over 2,000 lines. Goals: peak memory under 4 times the input, and one
# line no slower than many.
# The inputs are generated once (fixed pattern) and kept in $BUILD/bench-data.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
need_built convert_memory_bench "$cli"
need_time convert_memory_bench
data=$(bench_data)
python3 - "$data" <<'PY'
import os, sys
data = sys.argv[1]
def make(name, line, size):
    path = os.path.join(data, name)
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    line = line.encode("utf-8")
    block = line * (1_000_000 // len(line) + 1)
    with open(path, "wb") as f:
        written = 0
        while written < size:
            f.write(block)
            written += len(block)
html = ("<ruby><rb>夜空</rb><rp>(</rp><rt>よぞら</rt><rp>)</rp></ruby>に"
        "<ruby><rb>光</rb><rp>(</rp><rt>ひか</rt><rp>)</rp></ruby>る"
        "<ruby><rb>星</rb><rp>(</rp><rt>ほし</rt><rp>)</rp></ruby>を見上げて Shine on\n")
brackets = "夜空(よぞら)に光(ひか)る星(ほし)を見上(みあ)げて Shine on\n"
make("convert_200mb_html.txt", html, 200_000_000)
make("convert_200mb_brackets.txt", brackets, 200_000_000)
group = "漢字(かんじ)"
with open(os.path.join(data, "one_line_100k.txt"), "w", encoding="utf-8") as f:
    f.write(group * 100_000)
with open(os.path.join(data, "many_lines_100k.txt"), "w", encoding="utf-8") as f:
    f.write((group * 50 + "\n") * 2_000)
tag_group = "<ruby><rb>漢字</rb><rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>"
with open(os.path.join(data, "one_line_100k_html.txt"), "w", encoding="utf-8") as f:
    f.write(tag_group * 100_000)
PY

# run LABEL INPUT ARGS...: prints elapsed seconds, peak resident memory and its ratio to the input.
run() {
  local label=$1
  shift
  awk -v label="$label" -v r="$(measure_cli convert "$@")" 'BEGIN {
    split(r, f, " ");
    printf "%-34s %7.1f MB in  %6.2f s  peak %7.1f MB  (%.2f x input)\n",
           label, f[1] / 1e6, f[2], f[3] * 1024 / 1e6, f[3] * 1024 / f[1] }'
}
run "html -> html (styles, stdout)" "$data/convert_200mb_html.txt" --to html
run "brackets -> html (styles, stdout)" "$data/convert_200mb_brackets.txt" --to html
run "brackets -> bbs (-o UTF-16 file)" "$data/convert_200mb_brackets.txt" --to bbs \
  -o "$data/convert_out.txt"
rm -f "$data/convert_out.txt"
run "100,000 groups on one line" "$data/one_line_100k.txt" --to html
run "100,000 groups on 2,000 lines" "$data/many_lines_100k.txt" --to html
run "100,000 html groups on one line" "$data/one_line_100k_html.txt" --to brackets
