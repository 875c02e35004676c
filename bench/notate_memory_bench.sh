#!/usr/bin/env bash
# Peak memory of `orvi-cli notate` on about 10 MB and 50 MB of Japanese text, in UTF-8 and in
# Shift-JIS, to the verify text, HTML and BBS. Goal: under three times the input plus what the
# reading tables take (the peak of notating one line, printed first).
# The text is generated once from the word lists of the mecab-ipadic package (nouns, verbs and
# adjectives joined by particles, fixed seed; every seventh line has no kanji, every eleventh is
# empty) and kept in $BUILD/bench-data.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
ipadic=/usr/share/mecab/dic/ipadic
need_built notate_memory_bench "$cli"
need_time notate_memory_bench
[ -d "$ipadic" ] || { echo "notate_memory_bench: $ipadic missing (skipped)"; exit 0; }
data=$(bench_data)
python3 - "$ipadic" "$data" <<'PY'
import os, random, sys
src, data = sys.argv[1], sys.argv[2]
names = [f"notate_mem_{n}mb.{e}" for n in (10, 50) for e in ("utf8", "sjis")]
if all(os.path.exists(os.path.join(data, n)) for n in names):
    sys.exit(0)
def surfaces(name):
    with open(f"{src}/{name}", encoding="euc_jp", errors="replace") as f:
        return [line.split(",", 1)[0] for line in f if line.strip()]
nouns = surfaces("Noun.csv") + surfaces("Noun.verbal.csv")
ends = surfaces("Verb.csv") + surfaces("Adj.csv")
particles = ["は", "が", "を", "に", "で", "と", "の", "も", "へ", "から"]
rng = random.Random(20261212)
lines, size, k = [], 0, 0
while size < 10_000_000:
    k += 1
    if k % 11 == 0:
        line = ""
    elif k % 7 == 0:
        line = "ららら かなだけの行"
    else:
        line = "".join(rng.choice(nouns) + rng.choice(particles) for _ in range(rng.randint(1, 4)))
        line += rng.choice(ends) + rng.choice(["。", "、", ""])
    lines.append(line + "\n")
    size += len(line.encode("utf-8")) + 1
ten = "".join(lines)
for n, text in ((10, ten), (50, ten * 5)):
    for e, codec in (("utf8", "utf-8"), ("sjis", "cp932")):
        with open(os.path.join(data, f"notate_mem_{n}mb.{e}"), "wb") as f:
            f.write(text.encode(codec, errors="replace"))
PY

# run LABEL INPUT ARGS...: elapsed time and peak resident memory, beside the goal (three times
# the input plus the tables).
tables_kb=0
run() {
  local label=$1
  shift
  local figures
  figures=$(measure_cli notate "$@")
  awk -v label="$label" -v r="$figures" -v tables="$tables_kb" 'BEGIN {
    split(r, f, " ");
    printf "%-30s %6.1f MB in  %6.2f s  peak %6.1f MiB", label, f[1] / 1e6, f[2], f[3] / 1024;
    if (tables > 0) printf "  (goal < %6.1f MiB)", (3 * f[1] / 1024 + tables) / 1024;
    printf "\n" }'
  last_kb=${figures##* }
}
printf '来る\n' >"$data/notate_mem_line.txt"
run "one line (the tables)" "$data/notate_mem_line.txt" --to verify
tables_kb=$last_kb
for n in 10 50; do
  run "Shift-JIS -> verify" "$data/notate_mem_${n}mb.sjis" --encoding 932 --to verify
  run "Shift-JIS -> HTML" "$data/notate_mem_${n}mb.sjis" --encoding 932 --to html
  run "UTF-8 -> HTML" "$data/notate_mem_${n}mb.utf8" --to html
  run "UTF-8 -> BBS (-o UTF-16 file)" "$data/notate_mem_${n}mb.utf8" --to bbs \
    -o "$data/notate_mem_out.txt"
done
rm -f "$data/notate_mem_out.txt"
