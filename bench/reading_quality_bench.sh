#!/usr/bin/env bash
# Reading quality: the character error rate (CER) and the share of exactly right lines of Auto
# notation (`orvi-cli notate --to verify`) on every reading set under EVAL_DIR (by default
# ../shared/eval beside the checkout: readings-*.tsv and peers/readings-*.tsv), per set, for the
# lyric set, for the other sets pooled and for all of them, next to `mecab -Oyomi` and
# `kakasi -JH` on the same lines. kakasi keeps state across lines, so it runs once per line.
# The sets and their scorer (reading_cer.py, whose normalisation and edit distance are used
# here) live outside the repository; without them the benchmark is skipped.
# mecab and kakasi come with `scripts/setup.sh --dict`; a missing one is left out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-build}
cli="$build/editor/cli/orvi-cli"
eval_dir=${EVAL_DIR:-$here/../../shared/eval}
scorer="$eval_dir/reading_cer.py"
[ -x "$cli" ] || { echo "reading_quality_bench: $cli not built" >&2; exit 1; }
if [ ! -f "$scorer" ]; then
  echo "reading_quality_bench: no reading sets in $eval_dir (skipped)"
  exit 0
fi
python3 -B - "$eval_dir" "$cli" <<'PY'
import glob, os, shutil, subprocess, sys

eval_dir, cli = sys.argv[1], sys.argv[2]
sys.path.insert(0, eval_dir)
from reading_cer import levenshtein, normalise, read_corpus  # noqa: E402

sets = sorted(glob.glob(os.path.join(eval_dir, "readings-*.tsv")))
sets += sorted(glob.glob(os.path.join(eval_dir, "peers", "readings-*.tsv")))
if not sets:
    print("reading_quality_bench: no readings-*.tsv in %s (skipped)" % eval_dir)
    sys.exit(0)


def run_whole(cmd, texts):
    data = "".join(t + "\n" for t in texts).encode("utf-8")
    out = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, check=False).stdout
    lines = out.decode("utf-8", errors="replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [l.rstrip("\r") for l in lines]


def run_per_line(cmd, texts):
    outs = []
    for t in texts:
        try:
            out = subprocess.run(cmd, input=(t + "\n").encode("utf-8"), stdout=subprocess.PIPE,
                                 check=False, timeout=20).stdout
        except subprocess.TimeoutExpired:
            out = b""  # a line the tool hangs on counts as read wrong
            print("reading_quality_bench: %s hung on a line; scored as empty" % cmd[0],
                  file=sys.stderr)
        outs.append(out.decode("utf-8", errors="replace").replace("\r", "").replace("\n", ""))
    return outs


tools = [("orvi", lambda t: run_whole([cli, "notate", "--to", "verify"], t))]
if shutil.which("mecab"):
    tools.append(("mecab", lambda t: run_whole(["mecab", "-Oyomi"], t)))
if shutil.which("kakasi"):
    tools.append(("kakasi", lambda t: run_per_line(["kakasi", "-JH", "-i", "utf8", "-o", "utf8"],
                                                   t)))


def score(items, outs):
    if len(outs) != len(items):
        return None
    dist = gold = exact = 0
    for (_, g), h in zip(items, outs):
        g, h = normalise(g), normalise(h)
        d = levenshtein(g, h)
        dist += d
        gold += len(g)
        exact += d == 0
    return dist, gold, exact, len(items)


results = {}  # set name -> tool -> (dist, gold, exact, lines)
for path in sets:
    name = os.path.relpath(path, eval_dir)
    items = read_corpus(path)
    texts = [t for t, _ in items]
    results[name] = {tool: score(items, run(texts)) for tool, run in tools}

lyric = [n for n in results if "/" not in n]
peers = [n for n in results if "/" in n]


def pooled(names, tool):
    parts = [results[n][tool] for n in names]
    if not parts or any(p is None for p in parts):
        return None
    return tuple(sum(p[k] for p in parts) for k in range(4))


def cell(r):
    if r is None:
        return "%17s" % "line count wrong"
    dist, gold, exact, lines = r
    return "%6.2f %% %6.1f %%" % (100.0 * dist / max(gold, 1), 100.0 * exact / max(lines, 1))


header = "%-32s" % "set (CER, exact lines)" + "".join("%19s" % t for t, _ in tools)
print(header)
rows = [(n, {t: results[n][t] for t, _ in tools}) for n in results]
rows.append(("lyric sets pooled", {t: pooled(lyric, t) for t, _ in tools}))
rows.append(("peer sets pooled", {t: pooled(peers, t) for t, _ in tools}))
rows.append(("all sets", {t: pooled(lyric + peers, t) for t, _ in tools}))
for name, by_tool in rows:
    print("%-32s" % name + "".join("  " + cell(by_tool[t]) for t, _ in tools))
if any(t == "mecab" for t, _ in tools):
    for label, names in (("lyric sets", lyric), ("peer sets", peers)):
        o, m = pooled(names, "orvi"), pooled(names, "mecab")
        if o and m and m[0]:
            print("orvi / mecab CER, %-13s %.2f" % (label + ":", (o[0] / o[1]) / (m[0] / m[1])))
PY
