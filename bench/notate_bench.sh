#!/usr/bin/env bash
# Throughput and peak memory of `orvi-cli notate --to verify` on 10 MB of Japanese text against
# `mecab -Oyomi` (IPADIC) on the same text, measured in the same run (best of three,
# alternating), and start-up: one line read by orvi-cli and by MeCab with IPADIC and, when
# installed, UniDic (processor time, median of nine).
# Two texts: the lines of the reading sets under EVAL_DIR (../shared/eval beside the checkout),
# repeated to 10 MB, when they are there; and a text generated once from the word lists of the
# mecab-ipadic package (nouns, verbs and adjectives joined by particles into sentences, fixed
# seed). Both are kept in $BENCH_DATA (default: $BUILD/bench-data), outside the repository.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
ipadic=/usr/share/mecab/dic/ipadic
# MeCab's dictionaries are named: with UniDic installed it is MeCab's default, and has no -Oyomi.
mecab_ipadic=${MECAB_IPADIC:-/var/lib/mecab/dic/ipadic-utf8}
mecab_unidic=${MECAB_UNIDIC:-/var/lib/mecab/dic/unidic}
need_built notate_bench "$cli"
command -v mecab >/dev/null || { echo "notate_bench: mecab not installed (skipped)"; exit 0; }
[ -d "$ipadic" ] || { echo "notate_bench: $ipadic missing (skipped)"; exit 0; }
[ -f "$mecab_ipadic/sys.dic" ] || { echo "notate_bench: $mecab_ipadic missing (skipped)"; exit 0; }
data=$(bench_data "${BENCH_DATA:-}")
texts=()
eval_text="$data/notate_eval_10mb.txt"
if [ -f "$eval_dir/reading_cer.py" ]; then
  python3 -B - "$eval_dir" "$eval_text" <<'PY'
import glob, os, sys
eval_dir, out = sys.argv[1], sys.argv[2]
lines = []
for path in sorted(glob.glob(os.path.join(eval_dir, "readings-*.tsv"))
                   + glob.glob(os.path.join(eval_dir, "peers", "readings-*.tsv"))):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#") and "\t" in line:
                lines.append(line.split("\t", 1)[0] + "\n")
data = "".join(lines).encode("utf-8")
whole = data * (10_000_000 // len(data) + 1)
with open(out, "wb") as f:
    f.write(whole[:whole.rindex(b"\n", 0, 10_000_000) + 1])
PY
  texts+=("$eval_text")
fi
text="$data/notate_10mb.txt"
if [ ! -s "$text" ]; then
  python3 - "$ipadic" "$text" <<'PY'
import random, sys
src, out = sys.argv[1], sys.argv[2]
def surfaces(name):
    with open(f"{src}/{name}", encoding="euc_jp", errors="replace") as f:
        return [line.split(",", 1)[0] for line in f if line.strip()]
nouns = surfaces("Noun.csv") + surfaces("Noun.verbal.csv") + surfaces("Noun.adjv.csv")
verbs = surfaces("Verb.csv")
adjs = surfaces("Adj.csv")
particles = ["は", "が", "を", "に", "で", "と", "の", "も", "へ", "から", "まで"]
ends = ["。", "、", "！", "？", ""]
rng = random.Random(20261211)
size, lines = 0, []
while size < 10_000_000:
    words = []
    for _ in range(rng.randint(2, 5)):
        words.append(rng.choice(nouns) + rng.choice(particles))
    words.append(rng.choice(verbs if rng.random() < 0.7 else adjs))
    line = "".join(words) + rng.choice(ends)
    lines.append(line)
    size += len(line.encode("utf-8")) + 1
with open(out, "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
PY
fi
texts+=("$text")
export MECAB_IPADIC_DIR=$mecab_ipadic MECAB_UNIDIC_DIR=$mecab_unidic
for t in "${texts[@]}"; do
python3 - "$cli" "$t" <<'PY'
import os, subprocess, sys, time
cli, text = sys.argv[1], sys.argv[2]
size = os.path.getsize(text) / 1e6
runs = {"orvi-cli notate --to verify": [cli, "notate", "--to", "verify"],
        "mecab -Oyomi": ["mecab", "-d", os.environ["MECAB_IPADIC_DIR"], "-Oyomi"]}
best = {name: float("inf") for name in runs}
peak = {}
for _ in range(3):
    for name, cmd in runs.items():
        with open(text, "rb") as f:
            t0 = time.perf_counter()
            p = subprocess.Popen(cmd, stdin=f, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(p.pid, 0)
            best[name] = min(best[name], time.perf_counter() - t0)
            if status != 0:
                sys.exit("notate_bench: %s failed" % cmd[0])
            peak[name] = usage.ru_maxrss / 1024
print(f"text: {os.path.basename(text)}, {size:.1f} MB")
for name, seconds in best.items():
    print(f"{name:28s} {seconds:7.2f} s  {size / seconds:6.2f} MB/s  peak {peak[name]:6.1f} MiB")
ratio = best["mecab -Oyomi"] / best["orvi-cli notate --to verify"]
print(f"notate throughput / mecab:   {ratio:.2f} (goal >= 2.00)")
PY
done
# Start-up: one short line read by each program, the processor time (user + system) of the
# process as the median of several runs, which other processes on the machine hardly change;
# the clock's median beside it.
python3 - "$cli" <<'PY'
import os, statistics, subprocess, sys, time
cli = sys.argv[1]
runs = {"orvi-cli notate": [cli, "notate", "--to", "verify"],
        "mecab+ipadic": ["mecab", "-d", os.environ["MECAB_IPADIC_DIR"], "-Oyomi"]}
unidic = os.environ["MECAB_UNIDIC_DIR"]
if os.path.exists(os.path.join(unidic, "sys.dic")):
    runs["mecab+unidic"] = ["mecab", "-d", unidic, "-O", "", "--node-format=%f[20]",
                            "--unk-format=%m", "--eos-format=\\n"]
rounds = 9
cpu = {name: [] for name in runs}
wall = {name: [] for name in runs}
for _ in range(rounds):
    for name, cmd in runs.items():
        r, w = os.pipe()
        os.write(w, "日本語を読む\n".encode())
        os.close(w)
        t0 = time.perf_counter()
        p = subprocess.Popen(cmd, stdin=r, stdout=subprocess.DEVNULL)
        os.close(r)
        _, status, usage = os.wait4(p.pid, 0)
        wall[name].append(time.perf_counter() - t0)
        if status != 0:
            sys.exit("notate_bench: %s failed" % cmd[0])
        cpu[name].append(usage.ru_utime + usage.ru_stime)
print(f"start-up, one line (processor time, median of {rounds}; clock median): " + ", ".join(
    f"{name} {statistics.median(cpu[name]) * 1000:.1f} ms "
    f"({statistics.median(wall[name]) * 1000:.1f} ms)" for name in runs))
PY
