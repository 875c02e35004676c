#!/usr/bin/env bash
# Reading quality of Auto notation (`orvi-cli notate --to verify`) next to MeCab with IPADIC
# (`mecab -Oyomi`), MeCab with UniDic (its kana field) and `kakasi -JH`, on the same lines:
#  - per reading set under EVAL_DIR (readings-*.tsv and peers/readings-*.tsv), for the lyric
#    set, for the other sets pooled and for all of them: the character error rate (CER) and the
#    share of exactly right lines;
#  - on the first AOZORA_LINES (20,000) sentences of aozora/ruby-sentences.tsv.xz, the part the
#    reading model holds out: ruby accuracy and ruby CER as ruby_accuracy.py scores them;
#  - the kanji each engine left unread, and the sets on which orvi is behind the better of the
#    two MeCab dictionaries.
# The sets and their scorers (reading_cer.py, ruby_accuracy.py) live outside the repository;
# without them the benchmark is skipped.
#
# Environment:
#   BUILD          build folder holding editor/cli/orvi-cli (default: build)
#   EVAL_DIR       the reading sets (default: shared/eval beside the checkout or its parent)
#   BENCH_KAKASI   0 leaves kakasi out (it runs one process per line, since it keeps state
#                  across lines, and is the slowest column; its output also varies a little
#                  from run to run, so its figures move in the second decimal)
#   AOZORA_LINES   how many sentences of the Aozora file to score (0 leaves it out)
#   MECAB_IPADIC, MECAB_UNIDIC   the two MeCab dictionary folders (default: Debian's, under
#                  /var/lib/mecab/dic); a missing one is left out with a line saying so
#   BENCH_CACHE    where the outputs of the engines are kept between runs (default:
#                  $BUILD/bench-data/reading-outputs); an output is reused only for the same
#                  input, command and program and dictionary files (size and time)
# mecab, mecab-ipadic-utf8 and kakasi come with `scripts/setup.sh --dict`, UniDic with
# `scripts/setup.sh --unidic`.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
need_built reading_quality_bench "$cli"
if [ ! -f "$eval_dir/reading_cer.py" ]; then
  echo "reading_quality_bench: no reading sets in $eval_dir (skipped)"
  exit 0
fi
export BENCH_CACHE=${BENCH_CACHE:-$build/bench-data/reading-outputs}
export AOZORA_LINES=${AOZORA_LINES:-20000}
[[ "$AOZORA_LINES" =~ ^[0-9]+$ ]] || { echo "reading_quality_bench: AOZORA_LINES must be a number" >&2; exit 2; }
python3 -B - "$eval_dir" "$cli" <<'PY'
import glob, hashlib, lzma, os, re, shutil, subprocess, sys, tempfile, time

eval_dir, cli = sys.argv[1], sys.argv[2]
sys.path.insert(0, eval_dir)
from reading_cer import levenshtein, normalise, read_corpus  # noqa: E402

cache_dir = os.environ["BENCH_CACHE"]
os.makedirs(cache_dir, exist_ok=True)


def stamp(paths):
    """What decides an engine's output besides its input: its program and dictionary files."""
    parts = []
    for p in paths:
        try:
            st = os.stat(p)
            parts.append("%s:%d:%d" % (os.path.realpath(p), st.st_size, st.st_mtime_ns))
        except OSError:
            parts.append(p + ":missing")
    return "|".join(parts)


class Engine:
    """A reading command: `lines` gives one output line per input line."""

    def __init__(self, name, cmd, files, per_line=False, post=None):
        self.name, self.cmd, self.files = name, cmd, files
        self.per_line, self.post = per_line, post
        self.seconds = 0.0

    def lines(self, texts):
        data = "".join(t + "\n" for t in texts).encode("utf-8")
        # One file per engine, command and input; the program and dictionary files it was made
        # with are part of its name, and an output they no longer match is removed.
        job = hashlib.sha256("\0".join(self.cmd).encode() + b"\0" + data).hexdigest()[:20]
        made_with = hashlib.sha256(stamp(self.files).encode()).hexdigest()[:12]
        prefix = os.path.join(cache_dir, "%s-%s-" % (self.name, job))
        path = prefix + made_with + ".txt"
        for old in glob.glob(glob.escape(prefix) + "*.txt"):
            if old != path:
                os.remove(old)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                return f.read().split("\n")[:-1]
        t0 = time.perf_counter()
        outs = self.run_per_line(texts) if self.per_line else self.run_whole(data)
        if self.post:
            outs = self.post(outs)
        self.seconds += time.perf_counter() - t0
        if len(outs) == len(texts):  # only a usable output is kept
            with open(path + ".part", "w", encoding="utf-8") as f:
                f.write("".join(o + "\n" for o in outs))
            os.replace(path + ".part", path)
        return outs

    def run_whole(self, data):
        p = subprocess.run(self.cmd, input=data, stdout=subprocess.PIPE, check=False)
        if p.returncode != 0:
            print("reading_quality_bench: %s exited with status %d" % (self.name, p.returncode),
                  file=sys.stderr)
        lines = p.stdout.decode("utf-8", errors="replace").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        return [l.rstrip("\r") for l in lines]

    def run_per_line(self, texts):
        outs = []
        for t in texts:
            try:
                out = subprocess.run(self.cmd, input=(t + "\n").encode("utf-8"),
                                     stdout=subprocess.PIPE, check=False, timeout=20).stdout
            except subprocess.TimeoutExpired:
                out = b""  # a line the tool hangs on counts as read wrong
                print("reading_quality_bench: %s hung on a line; scored as empty" % self.name,
                      file=sys.stderr)
            outs.append(out.decode("utf-8", errors="replace").replace("\r", "").replace("\n", ""))
        return outs


def accepts(cmd):
    """Whether a command takes its options (a usage error exits with 2)."""
    p = subprocess.run(cmd, input="日本\n".encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    return p.returncode != 2


def mecab_tokens_to_lines(kana_index):
    """Joins MeCab's `surface TAB kana` tokens into one line per sentence: the kana where the
    dictionary has one, else the surface (symbols, unknown words)."""
    def post(outs):
        lines, cur = [], []
        for tok in outs:
            if tok == "EOS":
                lines.append("".join(cur))
                cur = []
                continue
            surface, _, kana = tok.partition("\t")
            cur.append(kana if kana and kana != "*" else surface)
        return lines
    return post


def unidic_kana_field(dicdir):
    """The feature index of the kana reading form (not the pronunciation) from the field list
    in UniDic's dicrc, or None when the dicrc does not list one."""
    try:
        with open(os.path.join(dicdir, "dicrc"), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r";\s*f\[(\d+)\]:\s*kana\s*$", line)
                if m:
                    return int(m.group(1))
    except OSError:
        pass
    return None


engines, skipped = [], []
cli_cmd = [cli, "notate"]
if accepts([cli, "notate", "--from", "plain", "--to", "verify"]):
    cli_cmd += ["--from", "plain"]  # the sets are plain text: brackets in them are no markup
cli_cmd += ["--to", "verify"]
engines.append(Engine("orvi", cli_cmd, [cli]))
mecab = shutil.which("mecab")
ipadic = os.environ.get("MECAB_IPADIC", "/var/lib/mecab/dic/ipadic-utf8")
unidic = os.environ.get("MECAB_UNIDIC", "/var/lib/mecab/dic/unidic")
if not mecab:
    skipped.append("mecab not installed: MeCab columns left out")
else:
    # Both dictionaries are named: installing UniDic makes it MeCab's default.
    if os.path.exists(os.path.join(ipadic, "sys.dic")):
        engines.append(Engine("mecab+ipadic", [mecab, "-d", ipadic, "-Oyomi"],
                              [mecab, os.path.join(ipadic, "sys.dic")]))
    else:
        skipped.append("no IPADIC in %s (mecab-ipadic-utf8): MeCab+IPADIC left out" % ipadic)
    kana = unidic_kana_field(unidic)
    if not os.path.exists(os.path.join(unidic, "sys.dic")):
        skipped.append("no UniDic in %s (unidic-mecab): MeCab+UniDic left out" % unidic)
    elif kana is None:
        skipped.append("%s/dicrc lists no kana field: MeCab+UniDic left out" % unidic)
    else:
        engines.append(Engine("mecab+unidic",
                              [mecab, "-d", unidic, "-O", "",
                               "--node-format=%%m\\t%%f[%d]\\n" % kana,
                               "--unk-format=%m\\t\\n", "--eos-format=EOS\\n"],
                              [mecab, os.path.join(unidic, "sys.dic")],
                              post=mecab_tokens_to_lines(kana)))
kakasi = shutil.which("kakasi")
if os.environ.get("BENCH_KAKASI", "1") == "0":
    skipped.append("kakasi left out (BENCH_KAKASI=0)")
elif not kakasi:
    skipped.append("kakasi not installed: left out")
else:
    engines.append(Engine("kakasi", [kakasi, "-JH", "-i", "utf8", "-o", "utf8"], [kakasi],
                          per_line=True))
for line in skipped:
    print("reading_quality_bench: " + line)
for e in engines:
    print("%-13s %s" % (e.name + ":", " ".join(
        "'%s'" % a if (not a or "\\" in a) else a for a in e.cmd)))
names = [e.name for e in engines]

# --- Reading sets: CER and exactly right lines ---------------------------------------------
sets = sorted(glob.glob(os.path.join(eval_dir, "readings-*.tsv")))
sets += sorted(glob.glob(os.path.join(eval_dir, "peers", "readings-*.tsv")))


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


KANJI = re.compile("[\u3005\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U0003134f]")
unread = {}  # (engine, "sets" or "aozora") -> [kanji left in the output, lines holding one]


def count_unread(engine, where, outs):
    found = [len(KANJI.findall(o)) for o in outs]
    total = unread.setdefault((engine, where), [0, 0])
    total[0] += sum(found)
    total[1] += sum(1 for n in found if n)


results = {}  # set name -> engine -> (dist, gold, exact, lines)
for path in sets:
    name = os.path.relpath(path, eval_dir)
    items = read_corpus(path)
    texts = [t for t, _ in items]
    results[name] = {}
    for e in engines:
        outs = e.lines(texts)
        results[name][e.name] = score(items, outs)
        count_unread(e.name, "sets", outs)

lyric = [n for n in results if "/" not in n]
peers = [n for n in results if "/" in n]


def pooled(names_, engine):
    parts = [results[n][engine] for n in names_]
    if not parts or any(p is None for p in parts):
        return None
    return tuple(sum(p[k] for p in parts) for k in range(4))


def cell(r):
    if r is None:
        return "%17s" % "line count wrong"
    dist, gold, exact, lines = r
    return "%6.2f %% %6.1f %%" % (100.0 * dist / max(gold, 1), 100.0 * exact / max(lines, 1))


print()
if results:
    print("%-32s" % "set (CER, exact lines)" + "".join("%19s" % n for n in names))
    rows = [(n, results[n]) for n in results]
    for label, group in (("lyric sets pooled", lyric), ("peer sets pooled", peers),
                         ("all sets", lyric + peers)):
        if group:
            rows.append((label, {n: pooled(group, n) for n in names}))
    for name, by_engine in rows:
        print("%-32s" % name + "".join("  " + cell(by_engine[n]) for n in names))
    for other in ("mecab+ipadic", "mecab+unidic"):
        if other not in names:
            continue
        for label, group in (("lyric sets", lyric), ("peer sets", peers)):
            o, m = pooled(group, "orvi"), pooled(group, other)
            if o and m and m[0]:
                print("orvi / %s CER, %-12s %.2f" % (other, label + ":",
                                                     (o[0] / o[1]) / (m[0] / m[1])))
else:
    print("reading_quality_bench: no readings-*.tsv in %s (sets skipped)" % eval_dir)

# --- Aozora sentences held out by the reading model: ruby accuracy -------------------------
aozora = os.path.join(eval_dir, "aozora", "ruby-sentences.tsv.xz")
scorer = os.path.join(eval_dir, "ruby_accuracy.py")
count = int(os.environ["AOZORA_LINES"])
accuracy = {}  # engine -> share of rubies read right, %
print()
if count <= 0:
    print("reading_quality_bench: Aozora sentences left out (AOZORA_LINES=0)")
elif not (os.path.exists(aozora) and os.path.exists(scorer)):
    print("reading_quality_bench: no Aozora sentences or ruby_accuracy.py in %s (skipped)"
          % eval_dir)
else:
    from ruby_accuracy import parse  # noqa: E402
    with tempfile.TemporaryDirectory(prefix="reading_quality_bench.") as tmp:
        # The file's first lines, its comment lines included, as `xz -dc | head` gives them.
        held = os.path.join(tmp, "aozora-held-out.tsv")
        taken = 0
        with lzma.open(aozora, "rt", encoding="utf-8") as src, \
                open(held, "w", encoding="utf-8") as dst:
            for line in src:
                if taken == count:
                    break
                dst.write(line)
                if line.strip() and not line.startswith("#"):
                    taken += 1
        texts = [parse(l.rstrip("\r\n").split("\t", 1)[0])[0]
                 for l in open(held, encoding="utf-8") if l.strip() and not l.startswith("#")]
        print("Aozora, first %d sentences    word accuracy      ruby CER   unaligned" % taken)
        rubies = None
        for e in engines:
            outs = e.lines(texts)
            count_unread(e.name, "aozora", outs)
            out_path = os.path.join(tmp, e.name + ".out")
            with open(out_path, "w", encoding="utf-8") as f:
                f.write("".join(o + "\n" for o in outs))
            # The scorer feeds the texts to a command; `cat` hands it the output made above.
            p = subprocess.run([sys.executable, "-B", scorer, held, "--", "cat", out_path],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
            report = p.stdout.decode("utf-8", errors="replace")
            acc = re.search(r"^word accuracy ([\d.]+)% \((\d+)/(\d+)\)", report, re.M)
            cer = re.search(r"^ruby CER ([\d.]+)%", report, re.M)
            una = re.search(r"^unaligned sentences (\d+)", report, re.M)
            if p.returncode != 0 or not (acc and cer and una):
                err = p.stderr.decode("utf-8", errors="replace").strip().splitlines()
                print("%-32s %s" % (e.name, err[-1] if err else "not scored"))
                continue
            rubies = acc.group(3)
            accuracy[e.name] = float(acc.group(1))
            print("%-32s %7s %% %-9s %7s %% %9s" % (
                e.name, acc.group(1), "(%s)" % acc.group(2), cer.group(1), una.group(1)))
        if rubies:
            print("(rubies scored: %s; unaligned: sentences whose output the scorer could not "
                  "line up with the text, their rubies counted wrong)" % rubies)

# --- Kanji the engines left in their output, and where orvi is behind the better MeCab ------
if unread:
    print()
    for where, label in (("sets", "reading sets"), ("aozora", "Aozora")):
        cells = ["%s %d (%d lines)" % (n, *unread[(n, where)]) for n in names
                 if (n, where) in unread]
        if cells:
            print("kanji left unread, %-13s %s" % (label + ":", ", ".join(cells)))
mecabs = [n for n in ("mecab+ipadic", "mecab+unidic") if n in names]
if mecabs:
    behind, compared = [], 0
    for name in results:
        cer = {n: results[name][n][0] / max(results[name][n][1], 1)
               for n in ["orvi"] + mecabs if results[name][n] is not None}
        if "orvi" not in cer or not any(m in cer for m in mecabs):
            continue
        compared += 1
        best = min((cer[m], m) for m in mecabs if m in cer)
        if cer["orvi"] > best[0]:
            behind.append("%s CER %.2f vs %.2f (%s)" % (name, 100 * cer["orvi"], 100 * best[0],
                                                        best[1]))
    if "orvi" in accuracy and any(m in accuracy for m in mecabs):
        compared += 1
        best = max((accuracy[m], m) for m in mecabs if m in accuracy)
        if accuracy["orvi"] < best[0]:
            behind.append("Aozora %.2f %% vs %.2f %% (%s)" % (accuracy["orvi"], best[0], best[1]))
    if compared:
        print("orvi at least as good as the better MeCab on %d of %d%s" % (
            compared - len(behind), compared,
            "; behind on: " + "; ".join(behind) if behind else ""))

timed = [e for e in engines if e.seconds > 0]
if timed:
    print()
    print("run times (outputs not taken from %s): %s" % (cache_dir, ", ".join(
        "%s %.1f s" % (e.name, e.seconds) for e in timed)))
PY
